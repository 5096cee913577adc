#include "eval/eval.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/stores.h"
#include "foundation/cellal.h"
#include "foundation/cellindco.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/store.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

// The stores and state entries of one evaluation, opened on entry and always
// released on leaving, in the order the results are reported: evaluated
// store, couple store and its image, reference store.
class EvaluationOuverte {
 public:
  EvaluationOuverte(EtatFondation& g, EtatEval& etat, std::string_view refFile, std::string_view evalFile,
                    bool avecDecalage)
      : g_(g), etat_(etat) {
    try {
      ouvrirTout(refFile, evalFile, avecDecalage);
    } catch (...) {
      fermer();
      throw;
    }
  }
  ~EvaluationOuverte() { fermer(); }
  EvaluationOuverte(const EvaluationOuverte&) = delete;
  EvaluationOuverte& operator=(const EvaluationOuverte&) = delete;

  // Takes the figures and releases everything; nothing remains open after.
  Evaluation conclure(std::uint64_t couplesEvalues, std::uint64_t couplesReference) {
    Evaluation e;
    e.poidsReference = etat_.cardaref.value_or(0);
    e.poidsEvalue = etat_.cardaeval.value_or(0);
    e.poidsCommun = etat_.cardarefintereval.value_or(0);
    e.corrects = etat_.couplescorrects.value_or(0);
    e.errones = etat_.cumuldecalage.value_or(0);
    e.couplesEvalues = couplesEvalues;
    e.couplesReference = couplesReference;
    if (e.poidsEvalue > 0 && e.poidsReference > 0) {
      e.precision = static_cast<double>(e.poidsCommun) / static_cast<double>(e.poidsEvalue);
      e.rappel = static_cast<double>(e.poidsCommun) / static_cast<double>(e.poidsReference);
    }
    fermer();
    return e;
  }

  store::Store& ref() { return *ref_; }
  store::Store& eval() { return *eval_; }
  store::Store& couple() { return *couple_; }

 private:
  void ouvrirTout(std::string_view refFile, std::string_view evalFile, bool avecDecalage) {
    ref_ = &ouvrir(kDbAlignementRef, refFile);
    etat_.treealref = &ref_->openIndex("index1");
    std::error_code ec;
    if (std::filesystem::equivalent(std::filesystem::path(refFile), std::filesystem::path(evalFile), ec)) {
      eval_ = ref_;
    } else {
      eval_ = &ouvrir(kDbAlignementEval, evalFile);
    }
    if (!cree(g_, kImageCouple, kDbCouple, Place::in_ems)) throw store::StoreError("couple.dat cannot be created");
    coupleCree_ = true;
    couple_ = &g_.stores.get(kDbCouple);
    etat_.treecouple = &couple_->createIndex(kIndexCouple, kCleCouple, kNoeudCouple);
    etat_.cardaref = 0;
    etat_.cardaeval = 0;
    etat_.cardarefintereval = 0;
    etat_.couplescorrects = 0;
    if (avecDecalage) etat_.cumuldecalage = 0;
  }

  store::Store& ouvrir(std::string_view selecteur, std::string_view fichier) {
    store::Store& s = g_.stores.openReadOnly(selecteur, fichier, store::Place::in_file, /*acceptInvalid=*/true);
    g_.db_ouvertes.emplace_back(selecteur);
    return s;
  }

  void fermer() noexcept {
    etat_.cardaref.reset();
    etat_.cardaeval.reset();
    etat_.cardarefintereval.reset();
    etat_.cumuldecalage.reset();
    etat_.couplescorrects.reset();
    etat_.treealref = nullptr;
    etat_.treecouple = nullptr;
    // A store opened for reading has nothing to write: closing it cannot
    // fail for a reason worth more than the error already on its way.
    try {
      db_ferme(g_, kDbAlignementEval);
    } catch (const std::exception&) {
    }
    try {
      if (coupleCree_) closeInEMS(g_, kImageCouple, kDbCouple);
    } catch (const std::exception&) {
    }
    coupleCree_ = false;
    try {
      db_ferme(g_, kDbAlignementRef);
    } catch (const std::exception&) {
    }
    ref_ = eval_ = couple_ = nullptr;
  }

  EtatFondation& g_;
  EtatEval& etat_;
  store::Store* ref_ = nullptr;
  store::Store* eval_ = nullptr;
  store::Store* couple_ = nullptr;
  bool coupleCree_ = false;
};

// A chain of links walked one by one: a link that is its own successor (or
// has none) ends it, and a walk longer than the store's records means the
// chain loops, which only a damaged store does.
class MarcheLiens {
 public:
  MarcheLiens(const store::Store& s, std::string_view fichier) : s_(s), fichier_(fichier) {}
  void pas() {
    if (++pas_ > s_.chainSize("") + 1) throw store::StoreError("the chain of links of " + fichier_ + " loops");
  }

 private:
  const store::Store& s_;
  std::string fichier_;
  std::size_t pas_ = 0;
};

// The Length of every segment of one text that a link names (the sixth field
// of its record), read without its tokens and kept once read.
class Longueurs {
 public:
  Longueurs(EtatFondation& g, const Textes& textes, int texte) : texte_(texte) {
    const std::string_view selecteur = textes[texte - 1].dbsegment;
    store::Index* index = textes[texte - 1].treesegnum;
    if (index == nullptr || !g.stores.isOpen(selecteur))
      throw store::StoreError("the segment store of text " + std::to_string(texte) + " is not open");
    s_ = &g.stores.get(selecteur);
    index_ = index;
  }
  std::optional<std::uint32_t> operator()(std::uint32_t n) {
    if (auto it = vus_.find(n); it != vus_.end()) return it->second;
    std::optional<std::uint32_t> l;
    if (auto ref = chercheSegmentNum(*index_, n)) {
      store::TermReader r(s_->encoded(*ref));
      r.beginCompound(store::RecordCodec<cellsegment>::name, 8);
      for (int champ = 0; champ < 5; ++champ) r.skip();  // id, number, position, tokens, characters
      l = r.u32();
    }
    vus_.emplace(n, l);
    return l;
  }
  int texte() const { return texte_; }

 private:
  int texte_;
  const store::Store* s_ = nullptr;
  store::Index* index_ = nullptr;
  std::unordered_map<std::uint32_t, std::optional<std::uint32_t>> vus_;
};

// The lengths of one side of a link, or the first number its text lacks.
struct Cote {
  std::vector<std::uint64_t> longueurs;
  std::uint64_t somme = 0;
  std::optional<std::uint32_t> absent;
};
Cote cote(Longueurs& longueurs, const std::vector<std::uint32_t>& segs) {
  Cote c;
  c.longueurs.reserve(segs.size());
  for (std::uint32_t n : segs) {
    const std::optional<std::uint32_t> l = longueurs(n);
    if (!l) {
      c.absent = n;
      return c;
    }
    c.longueurs.push_back(*l);
    c.somme += *l;
  }
  return c;
}

void segmentAbsent(EtatFondation& g, std::string_view fichier, int texte, std::uint32_t n) {
  writeLog(g, "Evaluation impossible : le lien de " + std::string(fichier) + " qui contient le segment " +
                  std::to_string(n) + " du texte " + std::to_string(texte) +
                  " ne correspond pas aux textes ouverts.");
}

std::string listeTerme(const std::vector<std::uint32_t>& v) {
  std::string s = "[";
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (k) s += ',';
    s += std::to_string(v[k]);
  }
  return s + "]";
}

std::string listeTerme(const listechaine& v) {
  std::string s = "[";
  for (std::size_t k = 0; k < v.size(); ++k) {
    if (k) s += ',';
    s += '"';
    for (char c : v[k]) {
      if (c == '"' || c == '\\') s += '\\';
      s += c;
    }
    s += '"';
  }
  return s + "]";
}

std::string reel(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

bool estLien(const cellal& l, std::uint32_t i, std::uint32_t j) {
  return l.segs1.size() == 1 && l.segs1[0] == i && l.segs2.size() == 1 && l.segs2[0] == j;
}

}  // namespace

// --- Alignment --------------------------------------------------------------------

std::optional<Evaluation> evalAlignement(EtatFondation& g, const Textes& textes, EtatEval& etat,
                                         std::string_view refFile, std::string_view evalFile) {
  assert(textes[0].nbseg && textes[1].nbseg && "the segment stores are open before an evaluation");
  Longueurs longueurs1(g, textes, 1), longueurs2(g, textes, 2);
  EvaluationOuverte ouverte(g, etat, refFile, evalFile, /*avecDecalage=*/true);
  store::Store& ref = ouverte.ref();
  store::Store& eval = ouverte.eval();
  store::Store& couple = ouverte.couple();
  store::Index& index = *etat.treecouple;

  // Reference: every link from the first to the one that is its own
  // successor, the border links included (their couples weigh 0, and are
  // not counted among the reference's couples: they hold no text).
  std::uint64_t couplesReference = 0;
  const std::uint32_t fin1 = textes[0].nbseg.value() + 1, fin2 = textes[1].nbseg.value() + 1;
  if (auto debut = ref.first(kChaineDebut)) {
    MarcheLiens marche(ref, std::string(refFile));
    store::Ref cur = ref.read<store::Ref>(*debut);
    for (;;) {
      marche.pas();
      const cellal l = ref.read<cellal>(cur);
      const Cote c1 = cote(longueurs1, l.segs1), c2 = cote(longueurs2, l.segs2);
      if (c1.absent || c2.absent) {
        segmentAbsent(g, refFile, c1.absent ? 1 : 2, c1.absent ? *c1.absent : *c2.absent);
        return std::nullopt;
      }
      // inserercouple: i outer, j inner, each record at the front.
      for (std::size_t a = 0; a < l.segs1.size(); ++a)
        for (std::size_t b = 0; b < l.segs2.size(); ++b) {
          const double poids = static_cast<double>(c1.longueurs[a] * c2.longueurs[b]);
          index.insert(numinumj_Keyij(l.segs1[a], l.segs2[b]), couple.insertFront("", poids));
          const bool bordure = (l.segs1[a] == 0 && l.segs2[b] == 0) || (l.segs1[a] == fin1 && l.segs2[b] == fin2);
          if (!bordure) ++couplesReference;
        }
      *etat.cardaref += c1.somme * c2.somme;  // surface
      if (!l.next || l.next == cur) break;
      cur = l.next;
    }
  }

  // Evaluated: from "Debut" to "Fin" less the border links.
  std::uint64_t couplesEvalues = 0;
  auto debut = eval.first(kChaineDebut);
  auto fin = eval.first(kChaineFin);
  if (debut && fin) {
    // refdebut
    const store::Ref premier = eval.read<store::Ref>(*debut);
    const cellal lienPremier = eval.read<cellal>(premier);
    const bool ouverture = estLien(lienPremier, 0, 0);
    store::Ref cur = ouverture ? lienPremier.next : premier;
    // reffin
    const store::Ref dernier = eval.read<store::Ref>(*fin);
    const cellal lienDernier = eval.read<cellal>(dernier);
    const bool fermeture = estLien(lienDernier, textes[0].nbseg.value() + 1, textes[1].nbseg.value() + 1);
    const store::Ref arret = fermeture ? lienDernier.prev : dernier;

    MarcheLiens marche(eval, std::string(evalFile));
    platform::TextWriter& log = g.io.writer(kLogSymbol);
    while (cur) {
      // A store of border links alone puts the start past the end: the walk
      // then meets a border link, which holds no text, and stops there.
      if ((ouverture && cur == premier) || (fermeture && cur == dernier)) break;
      marche.pas();
      const cellal l = eval.read<cellal>(cur);
      const Cote c1 = cote(longueurs1, l.segs1), c2 = cote(longueurs2, l.segs2);
      if (c1.absent || c2.absent) {
        segmentAbsent(g, evalFile, c1.absent ? 1 : 2, c1.absent ? *c1.absent : *c2.absent);
        return std::nullopt;
      }
      *etat.cardaeval += c1.somme * c2.somme;
      // calculevalinterref
      std::uint64_t commun = 0;
      for (std::size_t a = 0; a < l.segs1.size(); ++a)
        for (std::size_t b = 0; b < l.segs2.size(); ++b) {
          ++couplesEvalues;
          const std::uint32_t i = l.segs1[a], j = l.segs2[b];
          if (auto r = index.search(numinumj_Keyij(i, j))) {
            ++*etat.couplescorrects;
            commun += static_cast<std::uint64_t>(couple.read<double>(*r));
            continue;
          }
          const std::string couple_ij = std::to_string(i) + "," + std::to_string(j);
          if (auto r = etat.treealref->search(num_key(i, 8))) {
            const cellal lr = ref.read<cellal>(*r);
            if (!lr.segs2.empty()) ++*etat.cumuldecalage;  // majcumuldecalage
            log.line("Alignement correct : " + listeTerme(lr.segs1) + "," + listeTerme(lr.segs2) +
                     "    vs  Alignement incorrect : " + couple_ij);
          } else {
            // The reference aligns nothing with i: the couple is wrong all
            // the same, and the rest of the alignment still counts.
            log.line("Alignement incorrect : " + couple_ij);
          }
        }
      *etat.cardarefintereval += commun;
      if (cur == arret || !l.next || l.next == cur) break;
      cur = l.next;
    }
  }

  const Evaluation e = ouverte.conclure(couplesEvalues, couplesReference);
  if (e.poidsEvalue == 0 || e.poidsReference == 0) {
    writeLog(g, kMessageEvaluationVide);
    return e;
  }
  g.io.writer(kLogSymbol)
      .line("P : " + reel(e.precision) + "\tR : " + reel(e.rappel) + "\tCorrects : " + std::to_string(e.corrects) +
            "\tErrones : " + std::to_string(e.errones));
  return e;
}

// --- Correspondences ----------------------------------------------------------------

namespace {

// The couple key: a 64-bit hash of both whole ids, in 16 hexadecimal digits,
// so that long ids are not cut and ("t1", "t23") stays apart from ("t12",
// "t3"); the couple's record holds the two ids, which settle a collision.
std::string cleCoupleCo(std::string_view a, std::string_view b) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (char c : a) mix(static_cast<unsigned char>(c));
  mix(0xFF);  // never a byte of UTF-8 text
  for (char c : b) mix(static_cast<unsigned char>(c));
  static constexpr char hex[] = "0123456789abcdef";
  std::string k(16, '0');
  for (int d = 15; d >= 0; --d, h >>= 4) k[static_cast<std::size_t>(d)] = hex[h & 0xF];
  return k;
}

using CoupleCo = std::pair<std::string, std::string>;

bool coupleConnu(const store::Store& couple, store::Index& index, const std::string& a, const std::string& b) {
  const std::string cle = cleCoupleCo(a, b);
  for (auto r = index.search(cle); r; r = index.next()) {
    auto cur = index.current();
    if (!cur || cur->first != cle) break;
    const CoupleCo c = couple.read<CoupleCo>(cur->second);
    if (c.first == a && c.second == b) return true;
  }
  return false;
}

// The reference correspondence holding the text-1 id a, compared whole
// under an index that cuts its keys.
std::optional<cellindco> correspondanceDe(const store::Store& ref, store::Index& index1, const std::string& a) {
  const std::string cut = a.substr(0, static_cast<std::size_t>(index1.keyLength()));
  for (auto r = index1.search(a); r; r = index1.next()) {
    auto cur = index1.current();
    if (!cur || cur->first != cut) break;
    cellindco c = ref.read<cellindco>(cur->second);
    if (std::find(c.ids1.begin(), c.ids1.end(), a) != c.ids1.end()) return c;
  }
  return std::nullopt;
}

}  // namespace

Evaluation evalCorresp(EtatFondation& g, EtatEval& etat, std::string_view refFile, std::string_view evalFile) {
  EvaluationOuverte ouverte(g, etat, refFile, evalFile, /*avecDecalage=*/false);
  store::Store& ref = ouverte.ref();
  store::Store& eval = ouverte.eval();
  store::Store& couple = ouverte.couple();
  store::Index& index = *etat.treecouple;

  for (auto r = ref.first(""); r; r = ref.next(*r)) {
    const cellindco c = ref.read<cellindco>(*r);
    for (const std::string& a : c.ids1)  // inserercoupleco
      for (const std::string& b : c.ids2) index.insert(cleCoupleCo(a, b), couple.insertFront("", CoupleCo(a, b)));
    *etat.cardaref += static_cast<std::uint64_t>(c.ids1.size()) * c.ids2.size();
  }

  std::uint64_t couplesEvalues = 0;
  platform::TextWriter& ecran = g.io.screen();
  for (auto r = eval.first(""); r; r = eval.next(*r)) {
    const cellindco c = eval.read<cellindco>(*r);
    *etat.cardaeval += static_cast<std::uint64_t>(c.ids1.size()) * c.ids2.size();
    std::uint64_t commun = 0;  // calculevalinterrefco
    for (const std::string& a : c.ids1)
      for (const std::string& b : c.ids2) {
        ++couplesEvalues;
        if (coupleConnu(couple, index, a, b)) {
          ++*etat.couplescorrects;
          ++commun;
        } else if (auto lr = correspondanceDe(ref, *etat.treealref, a)) {
          ecran.line("Alignement correct : " + listeTerme(lr->ids1) + "," + listeTerme(lr->ids2) +
                     "    vs  Alignement incorrect : " + a + "," + b);
        } else {
          ecran.line("Alignement incorrect : " + a + "," + b);
        }
      }
    *etat.cardarefintereval += commun;
  }

  // Each couple of a correspondence weighs 1: the reference's weight is its count.
  const Evaluation e = ouverte.conclure(couplesEvalues, etat.cardaref.value_or(0));
  if (e.poidsEvalue == 0 || e.poidsReference == 0) {
    writeLog(g, kMessageEvaluationVide);
    return e;
  }
  ecran.line("P : " + reel(e.precision) + "\tR : " + reel(e.rappel) + "\tCorrects : " + std::to_string(e.corrects));
  return e;
}

}  // namespace brivel
