#include "align/coeur.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/log.h"

namespace brivel {

// ---------------------------------------------------------------------------
// JournalDiffere

JournalDiffere::~JournalDiffere() {
  try {
    vider();
  } catch (...) {
    // A log that has gone away at the end of a run loses these lines only.
  }
}

void JournalDiffere::ligne(std::string_view a, std::string_view b) {
  if (ecran_ == Ecran::selonVerbose && g_.logModule.verbose) {
    vider();
    writeLogLC(g_, {std::string(a), std::string(b)});
    return;
  }
  tampon_ += a;
  tampon_ += b;
  tampon_ += '\n';
  if (tampon_.size() >= kTaille) vider();
}

LigneJournal& LigneJournal::cle(std::uint32_t i, std::uint32_t j) {
  // num_key's 8-character keys (the last eight digits), without building
  // strings.
  if (sizeof buf_ - n_ < 16) return *this;
  for (int k = 7; k >= 0; --k) {
    buf_[n_ + static_cast<std::size_t>(k)] = static_cast<char>('0' + i % 10);
    i /= 10;
    buf_[n_ + 8 + static_cast<std::size_t>(k)] = static_cast<char>('0' + j % 10);
    j /= 10;
  }
  n_ += 16;
  return *this;
}

LigneJournal& LigneJournal::reel(double x) {
  // "%g" through to_chars (the same text as printf's, six significant
  // digits), at a fraction of printf's cost.
  char* p = buf_ + n_;
  char* fin = buf_ + sizeof buf_;
  if (std::isfinite(x)) {
    const auto r = std::to_chars(p, fin, x, std::chars_format::general, 6);
    if (r.ec == std::errc()) {
      n_ = static_cast<std::size_t>(r.ptr - buf_);
      return *this;
    }
  }
  char tmp[64];
  const int n = std::snprintf(tmp, sizeof tmp, "%g", x);
  return texte(std::string_view(tmp, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof tmp) - 1))));
}

void JournalDiffere::vider() {
  if (tampon_.empty()) return;
  platform::TextWriter& log = g_.io.writer(kLogSymbol);
  // The log's writer gives each line feed of the buffer its line end. The
  // next writeLog flushes the file: no flush here, which the variable-step
  // search would pay before every lexical weight it asks.
  log.write(tampon_);
  tampon_.clear();
}

// ---------------------------------------------------------------------------
// BandeIntervalle

const BandeDiagonale& BandeIntervalle::pour(const Intervalle& iv, std::uint32_t i, std::uint32_t j,
                                            TableChemin& chemin) {
  const std::uint32_t imax = std::max(iv.i1, i), jmax = std::max(iv.j1, j);
  if (iv_ && *iv_ == iv && imax <= imax_ && jmax <= jmax_) return *bande_;
  if (!iv_ || *iv_ != iv) marque_ = chemin.nouvelleMarque();
  bande_.emplace(params_, iv.i0, iv.j0, iv.i1, iv.j1);
  bande_->plafonner(kDemiBandeMax);
  auto debut = [&](std::uint32_t a) { return a > iv.decalage ? a - iv.decalage : 0u; };
  bande_->tabuler(debut(iv.i0), imax, debut(iv.j0), jmax);
  iv_ = iv;
  imax_ = imax;
  jmax_ = jmax;
  return *bande_;
}

// ---------------------------------------------------------------------------
// CoeurRecherche

CoeurRecherche::CoeurRecherche(EtatFondation& g, const ParametresAlignement& p, EtatAlignement& etat,
                               LongueursSegments longueurs)
    : g_(g),
      etat_(etat),
      cout_(ParametresCout::depuis(g, p, etat)),
      bande_(ParametresBande::depuis(p.largeurdiag, p.seuillargeur)),
      longueurs_(std::move(longueurs)),
      journal_(g) {}

std::optional<Intervalle> CoeurRecherche::intervalleCourant() const {
  if (!etat_.debut || !etat_.fin || !etat_.decalageancrage2) return std::nullopt;
  return Intervalle{etat_.debut->seg1, etat_.debut->seg2, etat_.fin->seg1, etat_.fin->seg2, *etat_.decalageancrage2,
                    etat_.bornes};
}

std::optional<ResultatCellule> CoeurRecherche::departImpose(std::uint32_t i, std::uint32_t j) const {
  ResultatCellule depart;
  if (!etat_.chemin.lire(i, j, depart)) {
    if (i != 1 || j != 1) return std::nullopt;
    depart = {1, 1, 0.0};
  }
  if (depart.dist == kImpossible) return std::nullopt;
  return depart;
}

ResultatCellule CoeurRecherche::imposer(std::uint32_t i, std::uint32_t j, std::uint8_t b2, double depart,
                                        std::optional<double> d) {
  if (!d || *d == kImpossible) d = depart;
  const ResultatCellule r{1, b2, *d};
  etat_.chemin.remplacer(i + 1, j + 1, r);
  journal_.vider();
  return r;
}

}  // namespace brivel
