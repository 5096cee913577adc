/*
 * Moves the counts of a correspondence parameter store by a signed increment for each couple of
 * aligned segments. calcCoocTrad picks the form of the corpus, aligned lines or stores, and both
 * routes hand their token lists to apprendreCouple. That function first plans without writing to
 * the stores: planifierCote for the keys of each side, planifierPaires for their combinations,
 * compteursDansLesBornes for the totals. Only then does it write the records, the indexes and the
 * counters held in EtatCorresp. A route stops at its first refused couple, and the couples before
 * it stay learnt.
 */
#include "corresp/apprentissage.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_set>
#include <vector>

#include "cognates/dcognat.h"
#include "corresp/codescorr.h"
#include "corresp/extraction.h"
#include "corresp/p0.h"
#include "corresp/paramcorr.h"
#include "document/cotes.h"
#include "document/formes.h"
#include "document/segmentation.h"
#include "document/stores.h"
#include "foundation/cellal.h"
#include "foundation/listes.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "readers/dbsegment_seul.h"

namespace brivel {

namespace {

using store::Ref;

constexpr std::string_view kDbAlign = "dbalign";
// An absent counter counts as zero. The sum is taken in signed 64 bits so that a negative step
// works (5 and -1 give 4); the cast back would wrap, which is why compteursDansLesBornes has to
// run first.
void deplacer(std::optional<std::uint32_t>& compteur, std::int64_t delta) {
  compteur = static_cast<std::uint32_t>(static_cast<std::int64_t>(compteur.value_or(0)) + delta);
}

// What a couple does to one key of a side.
struct Occurrence {
  std::string cle;
  std::optional<Ref> ref;  // none: a new key
  std::string code;
  std::string cleStockee;    // as its record holds it
  std::uint32_t compte = 0;  // after the couple
  std::string_view mot;      // "pivot", else "orth"
};

enum class ActionCooc { maj, elaguer, creer };
struct Cooc {
  ActionCooc action;
  std::string cle;
  // Empty only for creer, which has no record yet; compte is the count after the couple and stays
  // 0 for elaguer.
  std::optional<Ref> ref;
  std::uint32_t compte = 0;
};

// Signed totals of one couple, gathered while planning and applied at the end. Index 0 of nbtok
// and nbcar is side 1; cog[0] to cog[3] go to nbcog0, nbcog1, nbcog2 and nbtrans.
struct Deltas {
  std::int64_t nbtok[2] = {0, 0};
  std::int64_t nbcar[2] = {0, 0};
  std::int64_t nbcomp = 0, nbpos1 = 0, nbpos2 = 0, cog[4] = {0, 0, 0, 0};
};

void write_error(std::string_view cle, Ref ref) {
  std::ofstream f("error.txt", std::ios::binary | std::ios::app);
  f << "Erreur sur la mise a jour de la cle " << cle << " avec la ref " << ref.id << '\n';
}

// The occurrences of one side, or none when the couple cannot be learnt.
std::optional<std::vector<Occurrence>> planifierCote(EtatFondation& g, EtatCorresp& etat, int cote,
                                                     std::int32_t increment, const listetoken& gardes,
                                                     std::optional<std::string>& compteur, Deltas& d) {
  store::Store& pc = g.stores.get(kDbParamCorr);
  store::Index& cles = *(cote == 1 ? etat.treedbparamcorr1 : etat.treedbparamcorr2);
  const listechaine& attrs = *etat.listetagcleindex;
  std::vector<Occurrence> out;
  out.reserve(gardes.size());
  const int k = cote - 1;
  for (const Token& t : gardes) {
    Occurrence o;
    o.cle = token_cle(attrs, t);
    o.mot = tag_valeur2(t, "pivot", "orth");
    if (std::optional<OccTrouvee> trouvee = chercheOcc(pc, cles, o.cle)) {
      if (!compteDeplacable(trouvee->occ.count, increment)) return std::nullopt;
      o.ref = trouvee->ref;
      o.code = std::move(trouvee->occ.code);
      o.cleStockee = std::move(trouvee->occ.cle);
      o.compte = static_cast<std::uint32_t>(static_cast<std::int64_t>(trouvee->occ.count) + increment);
    } else {
      // Only a positive step brings a key in, and only while the language
      // has codes left.
      if (increment <= 0 || !compteur || compteur->size() != 3) return std::nullopt;
      o.code = *compteur;
      // Advances the caller's copy only, so that two new keys of one couple get different codes
      // while a plan given up midway leaves the state's own code where it was.
      compteur = codeSuivant(*compteur);
      o.compte = 1;
    }
    d.nbtok[k] += increment;
    d.nbcar[k] += std::int64_t{increment} * static_cast<std::int64_t>(tag_valeur(t, "orth").size());
    out.push_back(std::move(o));
  }
  return out;
}

// Combines every key of side 1 with every key of side 2. The keys of a side are distinct, so each
// combination comes up once and can be planned from the count now in the store.
std::optional<std::vector<Cooc>> planifierPaires(EtatFondation& g, EtatCorresp& etat, std::int32_t increment,
                                                 const std::vector<Occurrence>& c1, const std::vector<Occurrence>& c2,
                                                 Deltas& d) {
  store::Store& cs = g.stores.get(kDbParamCorrCooc);
  store::Index& index = *etat.treedbparamcorrcooc;
  std::vector<Cooc> out;
  out.reserve(c1.size() * c2.size());
  const std::int64_t l1 = static_cast<std::int64_t>(c1.size()), l2 = static_cast<std::int64_t>(c2.size());
  std::string cle;
  for (std::int64_t p1 = 0; p1 < l1; ++p1) {
    const Occurrence& o1 = c1[static_cast<std::size_t>(p1)];
    for (std::int64_t p2 = 0; p2 < l2; ++p2) {
      const Occurrence& o2 = c2[static_cast<std::size_t>(p2)];
      cle.assign(o1.code).append(o2.code);
      const std::uint64_t somme = std::uint64_t{o1.compte} + o2.compte;
      // A new key has no pair yet: its code was never given before.
      std::optional<Ref> ref = o1.ref && o2.ref ? index.search(cle) : std::nullopt;
      if (ref) {
        // An unreadable record leaves rec empty, is reported in error.txt and is pruned below like
        // a rare pair.
        std::optional<cellcooc> rec;
        try {
          rec = cs.read<cellcooc>(*ref);
        } catch (const store::StoreError&) {
          write_error(cle, *ref);
        }
        // A pair is kept while its count before the couple exceeds a thousandth of the two keys'
        // total. With a count of 2, a total of 1500 keeps it (2000 > 1500) and a total of 2500
        // prunes it.
        if (rec && std::uint64_t{1000} * rec->count > somme) {
          if (!compteDeplacable(rec->count, increment)) return std::nullopt;
          out.push_back({ActionCooc::maj, cle, ref,
                         static_cast<std::uint32_t>(static_cast<std::int64_t>(rec->count) + increment)});
        } else {
          out.push_back({ActionCooc::elaguer, cle, ref, 0});
        }
      } else if (somme < 1000 && increment > 0) {
        // The same threshold applied to a first count of 1, as 1000 must exceed the total.
        out.push_back({ActionCooc::creer, cle, std::nullopt, 1});
      }
      // The totals count each combination, even one that is pruned or not created.
      d.nbcomp += increment;
      // Relative distance of the two positions, taken after stop-listed tokens and duplicates are
      // gone: positions 3 and 1 in lists of 4 and 6 give 2 * 2 / 10 = 0.4. The divisor cannot be
      // zero, since both lists have an element here.
      const double dist = std::fabs(static_cast<double>(2 * (p1 - p2)) / static_cast<double>(l1 + l2));
      (dist >= kSeuilPosition ? d.nbpos1 : d.nbpos2) += increment;
      d.cog[casCognat(o1.mot, o2.mot) & 3u] += increment;
    }
  }
  return out;
}

// Tests the twelve counters before one is moved, an absent one taken as zero exactly as deplacer
// takes it.
bool compteursDansLesBornes(EtatCorresp& etat, const Deltas& d, std::int32_t increment) {
  const std::pair<const std::optional<std::uint32_t>*, std::int64_t> cas[] = {
      {&compteurParamCorr(etat, "nbbin"), increment},
      {&compteurParamCorr(etat, "nbtok1"), d.nbtok[0]},
      {&compteurParamCorr(etat, "nbtok2"), d.nbtok[1]},
      {&compteurParamCorr(etat, "nbcar1"), d.nbcar[0]},
      {&compteurParamCorr(etat, "nbcar2"), d.nbcar[1]},
      {&etat.nbcomp, d.nbcomp},
      {&etat.nbpos1, d.nbpos1},
      {&etat.nbpos2, d.nbpos2},
      {&etat.nbcog0, d.cog[0]},
      {&etat.nbcog1, d.cog[1]},
      {&etat.nbcog2, d.cog[2]},
      {&etat.nbtrans, d.cog[3]}};
  for (const auto& [compteur, delta] : cas)
    if (!compteDeplacable(compteur->value_or(0), delta)) return false;
  return true;
}

void appliquerCote(EtatFondation& g, EtatCorresp& etat, int cote, const std::vector<Occurrence>& occs) {
  store::Store& pc = g.stores.get(kDbParamCorr);
  store::Index& cles = *(cote == 1 ? etat.treedbparamcorr1 : etat.treedbparamcorr2);
  store::Index& codes = *(cote == 1 ? etat.treedbparamcorrcode1 : etat.treedbparamcorrcode2);
  for (const Occurrence& o : occs) {
    if (o.ref) {
      // Only the count changes; the code and the stored key are written back as they were read.
      pc.replace(*o.ref, cellocc{o.compte, o.code, o.cleStockee});
      continue;
    }
    // One record serves two indexes, by code and by key, so both receive the same reference. The
    // state's code must then advance as many times as planifierCote advanced its copy, or a later
    // key would get a code already given.
    const Ref r = pc.insertEnd("", nouvelleOcc(cles, 1, o.code, o.cle));
    codes.insert(o.code, r);
    cles.insert(o.cle, r);
    if (cote == 1)
      nextcode1(g, etat);
    else
      nextcode2(g, etat);
  }
}

// apprendreCouple dereferences these handles and fetches both stores without further tests, so it
// asks here first.
bool handlesPrets(const EtatFondation& g, EtatCorresp& etat) {
  return etat.treedbparamcorr1 && etat.treedbparamcorr2 && etat.treedbparamcorrcode1 && etat.treedbparamcorrcode2 &&
         etat.treedbparamcorrcooc && etat.treedbstoplist1 && etat.treedbstoplist2 && etat.listetagcleindex &&
         g.stores.isOpen(kDbParamCorr) && g.stores.isOpen(kDbParamCorrCooc);
}

std::string debut(std::string_view s) { return std::string(s.substr(0, std::min<std::size_t>(10, s.size()))); }

}  // namespace

// For keys A B A C the result is B A C: the last A stays, and the kept tokens follow the order of
// the input. The position measure in planifierPaires depends on this order.
listetoken eliminedoublon(const listechaine& attrs, const listetoken& tokens) {
  std::vector<std::string> cles;
  cles.reserve(tokens.size());
  for (const Token& t : tokens) cles.push_back(token_cle(attrs, t));
  // Walking from the end keeps the last occurrence of each key.
  std::vector<bool> garde(tokens.size(), false);
  std::unordered_set<std::string_view> vus;
  for (std::size_t k = tokens.size(); k-- > 0;) garde[k] = vus.insert(cles[k]).second;
  listetoken out;
  for (std::size_t k = 0; k < tokens.size(); ++k)
    if (garde[k]) out.push_back(tokens[k]);
  return out;
}

bool apprendreCouple(EtatFondation& g, EtatCorresp& etat, std::int32_t increment, const listetoken& tokens1,
                     const listetoken& tokens2) {
  if (!handlesPrets(g, etat) || increment == 0) return false;
  const listechaine& attrs = *etat.listetagcleindex;
  const listetoken gardes1 = eliminedoublon(attrs, elimineStopList(etat.treedbstoplist1, tokens1));
  const listetoken gardes2 = eliminedoublon(attrs, elimineStopList(etat.treedbstoplist2, tokens2));
  Deltas d;
  std::optional<std::string> code1 = etat.codeaaa1, code2 = etat.codeaaa2;
  std::optional<std::vector<Occurrence>> occ1 = planifierCote(g, etat, 1, increment, gardes1, code1, d);
  if (!occ1) return false;
  std::optional<std::vector<Occurrence>> occ2 = planifierCote(g, etat, 2, increment, gardes2, code2, d);
  if (!occ2) return false;
  // Needs both sides planned, because the threshold uses their new counts. Two empty sides pass as
  // well: no pair is planned and only nbbin moves.
  std::optional<std::vector<Cooc>> paires = planifierPaires(g, etat, increment, *occ1, *occ2, d);
  if (!paires || !compteursDansLesBornes(etat, d, increment)) return false;

  // Every check passed: the couple is applied whole.
  appliquerCote(g, etat, 1, *occ1);
  appliquerCote(g, etat, 2, *occ2);
  store::Store& cs = g.stores.get(kDbParamCorrCooc);
  store::Index& index = *etat.treedbparamcorrcooc;
  for (const Cooc& c : *paires) {
    switch (c.action) {
      case ActionCooc::maj:
        cs.replace(*c.ref, cellcooc{c.compte, -1.0});
        break;
      case ActionCooc::elaguer:
        // A record reported as unreadable may be gone from the store, so its presence is tested;
        // the index entry is removed either way.
        if (cs.contains(*c.ref)) cs.erase(cs.chainOf(*c.ref), *c.ref);
        (void)index.erase(c.cle, *c.ref);
        break;
      case ActionCooc::creer:
        index.insert(c.cle, cs.insertEnd("", cellcooc{1, -1.0}));
        break;
    }
  }
  deplacer(compteurParamCorr(etat, "nbtok1"), d.nbtok[0]);
  deplacer(compteurParamCorr(etat, "nbtok2"), d.nbtok[1]);
  deplacer(compteurParamCorr(etat, "nbcar1"), d.nbcar[0]);
  deplacer(compteurParamCorr(etat, "nbcar2"), d.nbcar[1]);
  deplacer(etat.nbcomp, d.nbcomp);
  deplacer(etat.nbpos1, d.nbpos1);
  deplacer(etat.nbpos2, d.nbpos2);
  deplacer(etat.nbcog0, d.cog[0]);
  deplacer(etat.nbcog1, d.cog[1]);
  deplacer(etat.nbcog2, d.cog[2]);
  deplacer(etat.nbtrans, d.cog[3]);
  deplacer(compteurParamCorr(etat, "nbbin"), increment);
  return true;
}

// Sentence limits are dropped and a token gets only "orth", so planifierCote falls back on "orth"
// where it looks for "pivot".
listetoken ligne_listetoken(EtatEntree& etat, std::string_view ligne) {
  listetoken out;
  for (const listechaine& phrase : bloc_listeSegment(etat, ligne))
    for (const std::string& s : phrase) out.push_back(Token{{"orth", s}});
  return out;
}

void marquerP0Perime(EtatFondation& g) {
  store::Store& pc = g.stores.get(kDbParamCorr);
  if (std::optional<Ref> r = pc.first("calcp0"))
    pc.replace(*r, std::uint32_t{0});
  else
    pc.insertEnd("calcp0", std::uint32_t{0});
}

std::uint32_t apprendreLiens(EtatFondation& g, EtatCorresp& etat, std::int32_t increment, std::string_view selLiens,
                             std::string_view entete, std::string_view selSegment1, store::Index& nums1,
                             std::string_view selSegment2, store::Index& nums2) {
  store::Store& liens = g.stores.get(selLiens);
  const store::Store& seg1 = g.stores.get(selSegment1);
  const store::Store& seg2 = g.stores.get(selSegment2);
  std::string total;
  if (std::optional<Ref> r = liens.first(kChaineNbbin)) total = std::to_string(liens.read<std::uint32_t>(*r));
  std::uint32_t appris = 0;
  for (std::optional<Ref> r = liens.first(""); r; r = liens.next(*r)) {
    const cellal al = liens.read<cellal>(*r);
    writeLog(g, std::string(entete) + "\nCouple " + std::to_string(appris) + "/" + total +
                    " - Traitement des segments : [" + listeNum_str(al.segs1) + "] - [" + listeNum_str(al.segs2) + "]");
    std::optional<TokensDeps> t1 = listeNumSeg_ListeTokDepFusionnee(seg1, nums1, al.segs1);
    std::optional<TokensDeps> t2 = listeNumSeg_ListeTokDepFusionnee(seg2, nums2, al.segs2);
    // The first couple that cannot be read or learnt ends the pass. If the fourth of five fails, 3
    // is returned and those three stay applied.
    if (!t1 || !t2 || !apprendreCouple(g, etat, increment, t1->tokens, t2->tokens)) break;
    ++appris;
  }
  return appris;
}

namespace {

std::uint32_t apprendreLignes(EtatFondation& g, EtatCorresp& etat, const CorpusAppris& corpus) {
  const std::string lecture = "\nLecture de " + std::string(platform::namePart(corpus.alignFile));
  writeLog(g, lecture);
  std::ifstream in{corpus.alignFile, std::ios::binary};
  if (!in) {
    writeLog(g, "Impossible d'ouvrir " + corpus.alignFile);
    return 0;
  }
  EtatEntree entree;
  assertParamSegParDefaut(entree);
  std::uint32_t appris = 0;
  std::string l1, l2;
  auto lire = [&in](std::string& l) {
    if (!std::getline(in, l)) return false;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return true;
  };
  // Lines go by twos, text 1 then text 2; with five lines the last has no partner and two couples
  // are read.
  while (lire(l1) && lire(l2)) {
    writeLog(g, lecture + "\nCouple " + std::to_string(appris) + " - Traitement des segments : [" + debut(l1) +
                    "...] - [" + debut(l2) + "]...");
    if (!apprendreCouple(g, etat, corpus.increment, ligne_listetoken(entree, l1), ligne_listetoken(entree, l2))) break;
    ++appris;
  }
  return appris;
}

// One side of the store form: a segment store as given ("dat"), or one
// built from the document under the run prefix (removed at the end).
struct CoteAppris {
  std::string selecteur;
  std::string travail;  // the work store built, if any
  // Both point to indexes of the store open under selecteur and are of use only until fermersegal
  // closes it.
  store::Index* nums = nullptr;
  store::Index* ids = nullptr;
};

bool ouvrirsegal(EtatFondation& g, CoteAppris& c, std::string_view fichier, std::string_view format,
                 std::string_view suffixe) {
  std::string nom(fichier);
  try {
    if (format != "dat") {
      // The name is recorded before the store is built, so that fermersegal removes the file even
      // when building it throws. g.path is dereferenced here; apprendreStores tests it first.
      c.travail = *g.path + "_Segment" + std::string(suffixe) + ".dat";
      EtatLecture lecture;
      creerDbSegment(g, lecture, fichier, format, c.travail);
      nom = c.travail;
    }
    store::Store& s = g.stores.openReadOnly(c.selecteur, nom, store::Place::in_file, false);
    c.nums = &s.openIndex("index1");
    c.ids = &s.openIndex("index2");
  } catch (const std::exception&) {
    // Opening an index can fail after the store itself is open, hence the close.
    if (g.stores.isOpen(c.selecteur)) g.stores.close(c.selecteur);
    writeLog(g, "Impossible d'ouvrir " + std::string(fichier));
    return false;
  }
  return true;
}

void fermersegal(EtatFondation& g, const CoteAppris& c) {
  if (g.stores.isOpen(c.selecteur)) g.stores.close(c.selecteur);
  std::error_code ec;
  if (!c.travail.empty()) std::filesystem::remove(c.travail, ec);
}

std::uint32_t apprendreStores(EtatFondation& g, EtatCorresp& etat, const CorpusAppris& corpus,
                              const ImportLiens& importer) {
  // The pass works under selectors of its own and under the run prefix: it
  // refuses to run over stores a caller holds open.
  if (!g.path || g.stores.isOpen(kDbSegment1) || g.stores.isOpen(kDbSegment2) || g.stores.isOpen(kDbAlign)) return 0;
  std::string message = "\nLecture de " + std::string(platform::namePart(corpus.file1));
  writeLog(g, message);
  CoteAppris c1{std::string(kDbSegment1), {}, nullptr, nullptr};
  CoteAppris c2{std::string(kDbSegment2), {}, nullptr, nullptr};
  std::uint32_t appris = 0;
  std::string travailLiens;
  bool liens = false;
  // Both segment stores must be open before the links, since the import needs their index2 handles
  // and the learning their index1 handles.
  if (ouvrirsegal(g, c1, corpus.file1, corpus.format1, ".l1")) {
    message += "\nLecture de " + std::string(platform::namePart(corpus.file2));
    writeLog(g, message);
    if (ouvrirsegal(g, c2, corpus.file2, corpus.format2, ".l2")) {
      message += "\nLecture de " + std::string(platform::namePart(corpus.alignFile));
      writeLog(g, message);
      // An emptied nomLiens stands for no usable links: a failed import, "ces" without an
      // importer, or a format other than "ces" and "dat".
      std::string nomLiens = corpus.alignFile;
      if (corpus.alignFormat == "ces" && importer) {
        travailLiens = *g.path + "_align.dat";
        Textes textes = nouveauxTextes();
        textes[0].treesegid = c1.ids;
        textes[1].treesegid = c2.ids;
        if (!importer(g, textes, corpus.alignFile, travailLiens, corpus.pos1, corpus.pos2))
          nomLiens.clear();
        else
          nomLiens = travailLiens;
      } else if (corpus.alignFormat != "dat") {
        nomLiens.clear();
      }
      if (!nomLiens.empty()) {
        try {
          g.stores.openReadOnly(kDbAlign, nomLiens, store::Place::in_file, false);
          liens = true;
        } catch (const std::exception&) {
          writeLog(g, "Impossible d'ouvrir " + nomLiens);
        }
      }
      if (liens)
        appris = apprendreLiens(g, etat, corpus.increment, kDbAlign, message, c1.selecteur, *c1.nums, c2.selecteur,
                                *c2.nums);
    }
  }
  if (liens) g.stores.close(kDbAlign);
  std::error_code ec;
  // Only the imported store is removed; travailLiens stays empty when a "dat" alignment file is
  // used as given.
  if (!travailLiens.empty()) std::filesystem::remove(travailLiens, ec);
  fermersegal(g, c2);
  fermersegal(g, c1);
  return appris;
}

}  // namespace

// At most one form applies: two empty file names with the aligned-lines format, or two given ones.
// A single given file learns nothing and yields false.
bool calcCoocTrad(EtatFondation& g, EtatCorresp& etat, const CorpusAppris& corpus, const ImportLiens& importer) {
  if (!handlesPrets(g, etat) || corpus.increment == 0) return false;
  std::uint32_t appris = 0;
  if (corpus.file1.empty() && corpus.file2.empty() && corpus.alignFormat == kFormatLignesAlignees)
    appris = apprendreLignes(g, etat, corpus);
  else if (!corpus.file1.empty() && !corpus.file2.empty())
    appris = apprendreStores(g, etat, corpus, importer);
  // One couple learnt is enough for success, even if the corpus stopped early; the counts have
  // then moved and calcp0 must be reset.
  if (appris == 0) return false;
  marquerP0Perime(g);
  return true;
}

}  // namespace brivel
