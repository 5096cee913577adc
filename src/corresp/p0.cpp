#include "corresp/p0.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cognates/dcognat.h"
#include "corresp/codescorr.h"
#include "corresp/extraction.h"
#include "corresp/paramcorr.h"
#include "foundation/log.h"

namespace brivel {

namespace {

std::optional<std::uint32_t>& compteurPosition(EtatCorresp& etat, double d) {
  return d >= kSeuilPosition ? etat.nbpos1 : etat.nbpos2;
}

std::optional<std::uint32_t>* compteurCognat(EtatCorresp& etat, std::uint32_t cognateClass) {
  switch (cognateClass) {
    case 3: return &etat.nbtrans;
    case 2: return &etat.nbcog2;
    case 1: return &etat.nbcog1;
    case 0: return &etat.nbcog0;
    default: return nullptr;
  }
}

bool deplacable(const std::optional<std::uint32_t>& compteur, std::int32_t increment) {
  return compteDeplacable(compteur.value_or(0), increment);
}

// Only after deplacable said yes.
void deplacer(std::optional<std::uint32_t>& compteur, std::int32_t increment) {
  compteur = static_cast<std::uint32_t>(static_cast<std::int64_t>(compteur.value_or(0)) + increment);
}

}  // namespace

bool compteDeplacable(std::uint64_t valeur, std::int64_t delta) {
  if (valeur > std::numeric_limits<std::uint32_t>::max()) return false;
  const std::int64_t v = static_cast<std::int64_t>(valeur) + delta;
  return v >= 0 && v <= std::int64_t{std::numeric_limits<std::uint32_t>::max()};
}

bool majnbpos(EtatCorresp& etat, double d, std::int32_t increment) {
  std::optional<std::uint32_t>& compteur = compteurPosition(etat, d);
  if (!deplacable(compteur, increment)) return false;
  deplacer(compteur, increment);
  return true;
}

bool majnbcog(EtatCorresp& etat, std::uint32_t cognateClass, std::int32_t increment) {
  std::optional<std::uint32_t>* compteur = compteurCognat(etat, cognateClass);
  if (!compteur || !deplacable(*compteur, increment)) return false;
  deplacer(*compteur, increment);
  return true;
}

bool majnbcomp(EtatCorresp& etat, std::string_view word1, std::string_view word2, std::uint32_t l1, std::uint32_t pos1,
               std::uint32_t l2, std::uint32_t pos2, std::int32_t increment) {
  const std::int64_t ecart = 2 * (static_cast<std::int64_t>(pos1) - static_cast<std::int64_t>(pos2));
  const std::int64_t somme = static_cast<std::int64_t>(l1) + static_cast<std::int64_t>(l2);
  // A pair always comes from two non-empty sides; an empty sum would be a
  // caller's fault, counted as far rather than dividing by zero.
  const double d = somme == 0 ? 1.0 : std::fabs(static_cast<double>(ecart) / static_cast<double>(somme));
  std::optional<std::uint32_t>& position = compteurPosition(etat, d);
  std::optional<std::uint32_t>* cognat = compteurCognat(etat, casCognat(word1, word2));
  // The pair is counted in all three counters or in none.
  if (!cognat || !deplacable(etat.nbcomp, increment) || !deplacable(position, increment) ||
      !deplacable(*cognat, increment))
    return false;
  deplacer(etat.nbcomp, increment);
  deplacer(position, increment);
  deplacer(*cognat, increment);
  return true;
}

double logarithme(double x) { return x > 0 ? std::log10(x) : -1e-100; }

// Counts are combined in 64 bits: the sums of book-sized counts stay exact.
double premiertermep0(std::uint32_t n, std::uint32_t big, std::uint32_t small, std::uint32_t j) {
  const std::int64_t N = n, B = big, S = small, J = j;
  double t = 0.0;
  for (std::int64_t i = S - J; i >= 1; --i) {
    const std::int64_t num = i + J + N - B - S;
    const std::int64_t den = i + J + N - S;
    t -= logarithme(static_cast<double>(num) / static_cast<double>(den));
  }
  return t;
}

double secondtermep0(std::uint32_t n, std::uint32_t big, std::uint32_t small, std::uint32_t j) {
  const std::int64_t N = n, B = big, S = small, J = j;
  double t = 0.0;
  for (std::int64_t i = J; i >= 1; --i) {
    const double q = static_cast<double>(i + B - J) / static_cast<double>((i + N - S) * i);
    const double x = static_cast<double>(i + S - J) * q;
    t -= logarithme(x);
  }
  return t;
}

double moinslogp0(std::uint32_t n, std::uint32_t a, std::uint32_t b, std::uint32_t k) {
  const std::uint32_t big = std::min(std::max(a, b), n);
  const std::uint32_t small = std::min(std::min(a, b), n);
  const std::uint32_t j = std::min(k, small);
  return premiertermep0(n, big, small, j) + secondtermep0(n, big, small, j);
}

bool majp0(EtatFondation& g, std::uint32_t n, std::uint32_t count, std::string_view key, store::Ref ref,
           store::Index& codeTree1, store::Index& codeTree2) {
  if (key.size() < 3) return false;
  std::optional<store::Ref> r1 = codeTree1.search(key.substr(0, 3));
  std::optional<store::Ref> r2 = codeTree2.search(key.substr(3));
  if (!r1 || !r2) return false;
  store::Store& pc = g.stores.get(kDbParamCorr);
  const std::uint32_t a = pc.read<cellocc>(*r1).count;
  const std::uint32_t b = pc.read<cellocc>(*r2).count;
  g.stores.get(kDbParamCorrCooc).replace(ref, cellcooc{count, moinslogp0(n, a, b, count)});
  return true;
}

namespace {

// The occurrence counts of the codes of one side, read once before the walk
// asks for two codes per pair record. Codes are given one after another
// from "$$$", so a table by code number is small; a side whose codes do not
// fit one (a store that is not what the learning writes) is searched in its
// index as each record asks. Either way a code's count is that of the first
// entry of its index, which a search finds.
class ComptesDesCodes {
 public:
  ComptesDesCodes(const store::Store& pc, store::Index& codes) : pc_(pc), codes_(codes) {
    const std::size_t borne = 4 * codes.size() + 65536;
    try {
      for (std::optional<store::Ref> r = codes.first(); r; r = codes.next()) {
        const std::optional<std::pair<std::string, store::Ref>> entree = codes.current();
        const std::optional<std::size_t> n = entree ? numero(entree->first) : std::nullopt;
        if (!n || *n >= borne) {
          table_.clear();
          return;
        }
        if (*n >= table_.size()) table_.resize(*n + 1, kAbsent);
        if (table_[*n] == kAbsent) table_[*n] = pc.read<cellocc>(*r).count;
      }
    } catch (const store::StoreError&) {
      table_.clear();
      return;
    }
    dense_ = true;
  }

  std::optional<std::uint32_t> compte(std::string_view code) const {
    if (dense_) {
      // A code the table lacks is in no entry of the index.
      const std::optional<std::size_t> n = numero(code);
      if (n && *n < table_.size() && table_[*n] != kAbsent) return static_cast<std::uint32_t>(table_[*n]);
      if (n) return std::nullopt;
    }
    std::optional<store::Ref> r = codes_.search(code);
    if (!r) return std::nullopt;
    return pc_.read<cellocc>(*r).count;
  }

 private:
  static constexpr std::uint64_t kAbsent = ~std::uint64_t{0};
  // The rank of a three-byte code among the codes a counter gives.
  static std::optional<std::size_t> numero(std::string_view code) {
    if (code.size() != 3) return std::nullopt;
    std::size_t n = 0;
    for (char c : code) {
      const auto b = static_cast<unsigned char>(c);
      if (b < kCodeMin) return std::nullopt;
      n = n * (kCodeMax - kCodeMin + 1u) + (b - kCodeMin);
    }
    return n;
  }

  const store::Store& pc_;
  store::Index& codes_;
  std::vector<std::uint64_t> table_;
  bool dense_ = false;
};

}  // namespace

bool calcP0(EtatFondation& g, EtatCorresp& etat) {
  if (!g.stores.isOpen(kDbParamCorr)) return false;
  etat.modifdbparamcorr = true;
  writeLog(g, "Calcul des probabilites de cooccurrence (P0).\nCette operation peut prendre quelques heures.\n");
  if (etat.treedbparamcorrcode1 && etat.treedbparamcorrcode2 && etat.treedbparamcorrcooc && etat.nbbin &&
      g.stores.isOpen(kDbParamCorrCooc)) {
    store::Store& cooc = g.stores.get(kDbParamCorrCooc);
    const store::Store& pc = g.stores.get(kDbParamCorr);
    const ComptesDesCodes comptes1(pc, *etat.treedbparamcorrcode1), comptes2(pc, *etat.treedbparamcorrcode2);
    store::Index& ix = *etat.treedbparamcorrcooc;
    for (std::optional<store::Ref> r = ix.first(); r; r = ix.next()) {
      const std::string key = ix.current()->first;
      if (key.size() < 3) break;
      const std::optional<std::uint32_t> a = comptes1.compte(std::string_view(key).substr(0, 3));
      const std::optional<std::uint32_t> b = comptes2.compte(std::string_view(key).substr(3));
      if (!a || !b) break;
      const std::uint32_t count = cooc.read<cellcooc>(*r).count;
      cooc.replace(*r, cellcooc{count, moinslogp0(*etat.nbbin, *a, *b, count)});
    }
  }
  store::Store& pc = g.stores.get(kDbParamCorr);
  if (std::optional<store::Ref> r = pc.first("calcp0")) pc.replace(*r, std::uint32_t{1});
  else pc.insertEnd("calcp0", std::uint32_t{1});
  return true;
}

}  // namespace brivel
