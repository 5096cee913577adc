/*
 * Gives the lexical part of a step's cost: first a weight for the segments on its two sides, then
 * a distance made from that weight. A weight is looked up by the step's key; on a miss the tokens
 * of both sides are read, the source chosen by indicelex is asked, and its answer is stored for
 * the next request. An empty weight means the cell cannot be completed, while 0.0 means there is
 * nothing lexical to add. Without the weight index, every weight is 0.0.
 */
#include "align/poidslexical.h"

#include <cmath>
#include <exception>

#include "align/chemin.h"
#include "align/distance.h"
#include "document/stores.h"
#include "foundation/log.h"

namespace brivel {

namespace {

bool indiceLex(const ParametresAlignement& p, std::int32_t v) { return p.indicelex.value_or(0) == v; }

}  // namespace

// A size is written only when it exceeds 1 and the other is 1: at (10, 12), 1-1 gives "-10,12-",
// 2-1 gives "2-10,12-" and 1-2 gives "-10,12-2". Keys are therefore distinct only among 1-1, 1-k
// and k-1 steps.
std::string cleEtapeLexicale(std::uint32_t i, std::uint32_t j, std::uint32_t di, std::uint32_t dj) {
  std::string c;
  if (dj == 1 && di > 1) c.append(std::to_string(di));
  c.push_back('-');
  c.append(std::to_string(i));
  c.push_back(',');
  c.append(std::to_string(j));
  c.push_back('-');
  if (di == 1 && dj > 1) c.append(std::to_string(dj));
  return c;
}

std::string EtapeLexicale::cle() const { return cleEtapeLexicale(i, j, di, dj); }

// ---------------------------------------------------------------------------

std::vector<std::string> listetoken_listepivot(const listetoken& tokens) {
  std::vector<std::string> out;
  out.reserve(tokens.size());
  for (const Token& t : tokens) out.emplace_back(tag_valeur2(t, "pivot", "orth"));
  return out;
}

// Adds from the last score to the first, and the order affects rounding: 0.1, 0.2, 0.3 give 0.6,
// not the 0.6000000000000001 of a forward sum. An empty list gives 0.0.
double sommeindice(const std::vector<double>& scores) {
  double s = 0.0;
  for (std::size_t k = scores.size(); k-- > 0;) s = scores[k] + s;
  return s;
}

void erreurpoidscorresp(EtatFondation& g, const std::vector<std::string>& mots1, const std::vector<std::string>& mots2,
                        std::string_view texte1, std::string_view texte2) {
  auto joints = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& m : v) s += m;
    return s;
  };
  // Each "\n" of the report is a line end of its own in the log.
  writeLog(g, "****** Erreur dans le calcul des correspondances : " + std::string(texte1) + "," +
                  std::string(texte2));
  writeLog(g, "");
  writeLog(g, joints(mots1));
  writeLog(g, "");
  writeLog(g, joints(mots2));
  writeLog(g, "");
  g.io.flush(kLogSymbol);
}

std::optional<double> distancecognats(EtatFondation& g, store::Index* treedcogn_al, std::uint32_t l1, std::uint32_t l2,
                                      std::uint32_t n) {
  // Without a table the density says nothing: the caller falls back on the
  // weight itself, which a cost of 0.0 would throw away.
  if (treedcogn_al == nullptr || !g.stores.isOpen(selDensiteCognats)) return std::nullopt;
  store::Store& table = g.stores.get(selDensiteCognats);
  auto proportion = [&](const std::string& cle) -> std::optional<double> {
    auto ref = treedcogn_al->search(cle);
    if (!ref) return std::nullopt;
    return table.read<double>(*ref);
  };
  const std::uint64_t produit = std::uint64_t{l1} * l2;
  if (produit > 0) {
    // Density in percent, then rounded to a step of 0.01 to form the key: 7 pairs for lengths 20
    // and 30 give 1.1667, looked up as 1.17. A proportion of 0.01 costs 2, so rarer densities cost
    // more.
    const double x = 100.0 * static_cast<double>(n) / static_cast<double>(produit);
    if (auto p = proportion(texteLg(std::round(x / 0.01) * 0.01))) return 0.0 - std::log10(*p);
  }
  // The "0" entry serves both an empty side and a density that the table does not hold.
  if (auto p = proportion("0")) return 0.0 - std::log10(*p);
  return std::nullopt;
}

double distanceindicelex(EtatFondation& g, const ParametresAlignement& p, store::Index* treedcogn_al, std::uint32_t l1,
                         std::uint32_t l2, double w) {
  if (indiceLex(p, 1)) {
    // The nearest whole number of pairs, kept within what a count can be.
    const double r = std::round(w);
    // Converting a double outside the 32-bit range is undefined, hence the clamp; the negated test
    // also sends NaN to 0.
    const std::uint32_t n = !(r > 0.0) ? 0u : r >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
    if (auto d = distancecognats(g, treedcogn_al, l1, l2, n)) return *d;
  }
  // A larger weight makes the step cheaper: 3 becomes -3. Subtracting from 0.0 avoids a negative
  // zero.
  return 0.0 - w;
}

// ---------------------------------------------------------------------------

PoidsCorresp2::PoidsCorresp2(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                             SourcesLexicales sources)
    : g_(g), textes_(textes), p_(p), sources_(std::move(sources)) {}

std::string PoidsCorresp2::raisonPoidsNul() const {
  if (treepoidscorresp == nullptr) return "aucune memoire des poids lexicaux n'est ouverte";
  return {};
}

bool PoidsCorresp2::memoriser(const std::string& cle, double w) {
  if (!g_.stores.isOpen(selPoidsCorresp)) return false;
  store::Store& s = g_.stores.get(selPoidsCorresp);
  // The index must not be null here; poidscorresp2 checks it first. The value is written before
  // its key is inserted, so the key refers to an existing record.
  treepoidscorresp->insert(cle, s.insertEnd("", w));
  return true;
}

std::optional<double> PoidsCorresp2::poidscorresp2(const std::string& cle, const listetoken& tokens1,
                                                   const listetoken& tokens2, std::uint32_t l1, std::uint32_t l2) {
  if (treepoidscorresp == nullptr) return 0.0;
  if (g_.stores.isOpen(selPoidsCorresp)) {
    if (auto ref = treepoidscorresp->search(cle)) return g_.stores.get(selPoidsCorresp).read<double>(*ref);
  }
  const std::uint64_t produit = std::uint64_t{l1} * l2;
  if (indiceLex(p_, 2) && produit < kBorneCorrespondances && sources_.correspondances) {
    // Committed: a failure from here leaves the cell incomplete.
    const auto scores = sources_.correspondances(tokens1, tokens2);
    if (!scores) return std::nullopt;
    const double w = sommeindice(*scores);
    if (!memoriser(cle, w)) return std::nullopt;
    return w;
  }
  if (indiceLex(p_, 1) && produit < kBorneCognats && sources_.cognats) {
    const std::vector<std::string> mots1 = listetoken_listepivot(tokens1);
    const std::vector<std::string> mots2 = listetoken_listepivot(tokens2);
    std::optional<double> w;
    try {
      w = sources_.cognats(mots1, mots2);
    } catch (const std::exception&) {
      // A source that throws costs the step its weight, not the cell. This 0.0 is not stored, so a
      // later request for the same key asks the source again.
      erreurpoidscorresp(g_, mots1, mots2, "", "");
      return 0.0;
    }
    if (!w) return 0.0;
    if (!memoriser(cle, *w)) return std::nullopt;
    return *w;
  }
  return 0.0;
}

listetoken PoidsCorresp2::tokens(int texte, std::uint32_t premier, std::uint32_t fin) {
  listetoken out;
  const Texte& t = textes_[texte - 1];
  // The range excludes fin: a step at I = 10 with di = 2 reads segments 8 and 9.
  for (std::uint32_t n = premier; n < fin; ++n) {
    SegmentLu s = rechercheseg(g_, t.dbsegment, t.treesegnum, n);
    out.insert(out.end(), std::make_move_iterator(s.tokens.begin()), std::make_move_iterator(s.tokens.end()));
  }
  return out;
}

std::optional<double> PoidsCorresp2::poids(const EtapeLexicale& e) {
  if (treepoidscorresp == nullptr) return 0.0;
  // The sides' tokens are read only for a weight that is to be computed.
  const std::string cle = e.cle();
  if (g_.stores.isOpen(selPoidsCorresp)) {
    if (auto ref = treepoidscorresp->search(cle)) return g_.stores.get(selPoidsCorresp).read<double>(*ref);
  }
  const std::uint64_t produit = std::uint64_t{e.longueur1} * e.longueur2;
  // These conditions must match those in poidscorresp2: a stricter test here would turn a
  // computable weight into 0.0, a looser one would read tokens for nothing.
  const bool corresp = indiceLex(p_, 2) && produit < kBorneCorrespondances && sources_.correspondances;
  const bool cognats = indiceLex(p_, 1) && produit < kBorneCognats && sources_.cognats;
  if (!corresp && !cognats) return 0.0;
  const listetoken t1 = tokens(1, e.i - e.di, e.i);
  const listetoken t2 = tokens(2, e.j - e.dj, e.j);
  return poidscorresp2(cle, t1, t2, e.longueur1, e.longueur2);
}

double PoidsCorresp2::distance(std::uint32_t l1, std::uint32_t l2, double w) {
  // Asked for every step: without a density table the cost needs no lookup.
  if (treedcogn_al == nullptr) return 0.0 - w;
  return distanceindicelex(g_, p_, treedcogn_al, l1, l2, w);
}

}  // namespace brivel
