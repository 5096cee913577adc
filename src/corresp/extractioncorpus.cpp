/*
 * Goes through the alignment store link by link and turns each link into lexical correspondences
 * kept in a second store. For a link, the segment numbers lead through the number indexes to the
 * segments and their merged tokens. Stop words are dropped, the "PCP" extraction pairs what
 * remains, and the pairs go in, indexed by the token ids of both sides. The segment ids and the
 * tokens that lead to them are recorded first, from the full segments, so stop words are in
 * "index3" and "index4" too. The learnt parameters and the stop-list indexes must be in place
 * before the walk starts.
 */
#include "corresp/extractioncorpus.h"

#include <optional>

#include "corresp/paramcorr.h"
#include "corresp/poids.h"
#include "document/cotes.h"
#include "document/stores.h"
#include "foundation/cellal.h"
#include "foundation/cellindco.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

using store::Ref;

std::string nums(const listeentier& l) {
  std::string out;
  for (std::size_t k = 0; k < l.size(); ++k) {
    if (k) out.push_back(',');
    out.append(std::to_string(l[k]));
  }
  return out;
}

// The ids of the segments of one side of a link into chain "id", and every
// token id of each into tokenIndex.
void majtreeidseg(EtatFondation& g, std::string_view selSegment, store::Index* numIndex, store::Index& tokenIndex,
                  const listeentier& segs) {
  // Without a number index or an open segment store the side adds nothing, and the link is still
  // processed.
  if (numIndex == nullptr || !g.stores.isOpen(selSegment)) return;
  const store::Store& seg = g.stores.get(selSegment);
  store::Store& co = g.stores.get(kDbCorresp);
  for (std::uint32_t n : segs) {
    std::optional<Ref> r = numIndex->search(num_key(n, 8));
    // A number the index lacks ends this side: segments before it stay recorded, those after it
    // are left out.
    if (!r) return;
    const cellsegment s = seg.read<cellsegment>(*r);
    const Ref ref = co.insertEnd(kChaineIdCorresp, s.id);
    // All tokens of a segment share the one "id" record, so any of them leads back to its segment.
    for (const Token& t : s.tokens) tokenIndex.insert(tag_valeur(t, "id"), ref);
  }
}

listetoken tokensDe(EtatFondation& g, std::string_view selSegment, store::Index* numIndex, const listeentier& segs) {
  if (numIndex == nullptr || !g.stores.isOpen(selSegment)) return {};
  // When the merged list cannot be had, the side counts as empty.
  std::optional<TokensDeps> t = listeNumSeg_ListeTokDepFusionnee(g.stores.get(selSegment), *numIndex, segs);
  return t ? std::move(t->tokens) : listetoken{};
}

void chain_insertlisteindco(store::Store& co, store::Index& index1, store::Index& index2, const listeindco& liste) {
  for (const cellindco& c : liste) {
    // Each index takes one id per side, so a cell with none or several cannot be keyed; it ends
    // the insertion, and the cells after it are not stored either.
    if (c.ids1.size() != 1 || c.ids2.size() != 1) return;
    const Ref r = co.insertEnd("", c);
    index1.insert(c.ids1.front(), r);
    index2.insert(c.ids2.front(), r);
  }
}

// A missing chain reads as 0, so a store without "calcp0" is treated like one whose P0 values were
// not computed.
std::uint32_t premierTerme(const store::Store& s, std::string_view chain) {
  std::optional<Ref> r = s.first(chain);
  return r ? s.read<std::uint32_t>(*r) : 0u;
}

}  // namespace

std::string ligneLien(const listeentier& segs1, const listeentier& segs2) {
  std::string out(1, '(');
  out.append(nums(segs1)).append(" ; ").append(nums(segs2)).push_back(')');
  return out;
}

// With tokens a, b and results (b,x), (a,y), token a takes the second cell and b the first, giving
// (a,y), (b,x). The mark in pris keeps a moved cell from being read or output again.
listeindco reordonnelisteindco(const listetoken& tokens, listeindco result) {
  listeindco out;
  out.reserve(result.size());
  std::vector<bool> pris(result.size(), false);
  for (const Token& t : tokens) {
    const std::string_view id = tag_valeur(t, "id");
    for (std::size_t k = 0; k < result.size(); ++k) {
      if (pris[k] || result[k].ids1.empty() || result[k].ids1.front() != id) continue;
      pris[k] = true;
      out.push_back(std::move(result[k]));
      break;
    }
  }
  for (std::size_t k = 0; k < result.size(); ++k)
    if (!pris[k]) out.push_back(std::move(result[k]));
  return out;
}

void extractFullCorresp(EtatFondation& g, const ParametresAlignement& p, EtatCorresp& etat, const Textes& textes) {
  // The refusals come before the correspondence store is recreated, so a refused run leaves an
  // earlier result as it was.
  if (etat.nbcomp.value_or(0) == 0) {
    writeLog(g,
             "Extraction de correspondances lexicales impossible. Il faut au prealable calculer les parametres de "
             "cooccurrence sur des fichiers alignes.");
    return;
  }
  if (premierTerme(g.stores.get(kDbParamCorr), "calcp0") == 0) {
    writeLog(g,
             "Extraction de correspondances lexicales impossible. Il faut au prealable lancer le calcul de P0 "
             "(probabilite de cooccurrence avec l'hypothese nulle.");
    return;
  }
  // Once this succeeds, each way out of the function has to call retractsParam.
  if (!assertsParam(etat)) return;
  // A caller that holds the alignment store open keeps it.
  const bool alignementOuvert = g.stores.isOpen(kDbAlignement);
  if (!alignementOuvert && !ouvreInFile(g, kFichierAlignement, kDbAlignement)) {
    retractsParam(etat);
    return;
  }
  // The selector must be free before the store is created again under it.
  if (g.stores.isOpen(kDbCorresp)) db_ferme(g, kDbCorresp);
  if (!cree(g, kFichierCorresp, kDbCorresp, Place::in_file)) {
    if (!alignementOuvert) db_ferme(g, kDbAlignement);
    retractsParam(etat);
    return;
  }
  store::Store& co = g.stores.get(kDbCorresp);
  store::Index& index1 = co.createIndex(kIndexCorresp1, kCleCorresp, kNoeudCorresp);
  store::Index& index2 = co.createIndex(kIndexCorresp2, kCleCorresp, kNoeudCorresp);
  store::Index& index3 = co.createIndex(kIndexCorresp3, kCleCorresp, kNoeudCorresp);
  store::Index& index4 = co.createIndex(kIndexCorresp4, kCleCorresp, kNoeudCorresp);
  writeLog(g,
           "Extraction des correspondances lexicales.\nCette operation peut prendre quelques minutes.\nTraitement du "
           "binome : ");
  store::Store& liens = g.stores.get(kDbAlignement);
  for (std::optional<Ref> r = liens.first(""); r; r = liens.next(*r)) {
    const cellal al = liens.read<cellal>(*r);
    majtreeidseg(g, kDbSegment1, textes[0].treesegnum, index3, al.segs1);
    majtreeidseg(g, kDbSegment2, textes[1].treesegnum, index4, al.segs2);
    const listetoken tokens1 = tokensDe(g, kDbSegment1, textes[0].treesegnum, al.segs1);
    const listetoken tokens2 = tokensDe(g, kDbSegment2, textes[1].treesegnum, al.segs2);
    const listetoken gardes1 = elimineStopList(etat.treedbstoplist1, tokens1);
    const listetoken gardes2 = elimineStopList(etat.treedbstoplist2, tokens2);
    writeLog(g, ligneLien(al.segs1, al.segs2));
    // The lengths are those of the lists without stop words, the same lists the pairs are drawn
    // from.
    listeindco result = extractCorresp(g, p, etat, "PCP", gardes1, static_cast<std::uint32_t>(gardes1.size()), gardes2,
                                       static_cast<std::uint32_t>(gardes2.size()));
    // Scores fall along the extraction's list; storing follows text order instead. The full token
    // list serves for this because the kept tokens are part of it.
    chain_insertlisteindco(co, index1, index2, reordonnelisteindco(tokens1, std::move(result)));
  }
  retractsParam(etat);
  if (!alignementOuvert) db_ferme(g, kDbAlignement);
  db_ferme(g, kDbCorresp);
}

bool lanceExtractCorresp(EtatFondation& g, const ParametresAlignement& p, EtatCorresp& etat, const Textes& textes) {
  if (!g.stores.isOpen(kDbParamCorr)) return false;
  const store::Store& pc = g.stores.get(kDbParamCorr);
  if (!pc.first("stoplist1") || !pc.first("stoplist2")) return false;
  // A stop-list store found open belongs to the caller and is left open; one built here is closed
  // here.
  const bool stopListOuverte = g.stores.isOpen(kDbStopList);
  if (!stopListOuverte && !creerStopList(g, etat)) return false;
  extractFullCorresp(g, p, etat, textes);
  if (!stopListOuverte) fermerStopList(g, etat);
  return true;
}

}  // namespace brivel
