// Transfuge collection and pairing: the forms of text 1 found in text 2 are
// recorded in the transfuge store; those occurring as often in both texts are
// paired in order at once, and every recorded one is paired block by block
// once anchors cut the texts into blocks.

#include <algorithm>
#include <string>

#include "anchors/ancrages.h"
#include "document/stores.h"
#include "foundation/diagonale.h"

namespace brivel {

namespace {

// The form of a token type (its first field), read without the rest; the
// view holds while the record is not changed.
std::string_view formeDe(const store::Store& s, store::Ref ref) {
  store::TermReader r(s.encoded(ref));
  r.beginCompound(store::RecordCodec<celltoken>::name, store::RecordCodec<celltoken>::arity);
  return r.strView();
}

// What the collection reads of a token type, decoded into buffers kept from
// one type to the next (a collection reads every type of text 1 and its
// match in text 2). The view holds while the record is not changed.
struct TypeLu {
  std::string_view forme;
  std::uint32_t nbOcc = 0;
  std::vector<std::uint32_t> occurrences;
};

void lireType(std::string_view octets, TypeLu& t) {
  store::TermReader r(octets);
  r.beginCompound(store::RecordCodec<celltoken>::name, store::RecordCodec<celltoken>::arity);
  t.forme = r.strView();
  (void)r.strView();  // key
  (void)r.strView();  // code
  t.nbOcc = r.u32();
  r.array(t.occurrences);
  if (!r.atEnd()) throw store::StoreError("record read as another type");
}

// The buffers of a collection.
struct Tampons {
  TypeLu type1, type2;
  celltransfuge rec;
};

enum class Enregistrement { inegal, apparie, echec };

// Records the transfuge with the text-2 type found for it and pairs it in
// order when both texts have it as often.
Enregistrement enregistrer(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAncrage& etat,
                           std::string_view forme, const std::vector<std::uint32_t>& occ1, std::uint32_t nb1,
                           const TypeLu& t2, std::string_view classe, PremieresEntrees* premieres,
                           celltransfuge& rec) {
  store::Store& s = g.stores.get(kDbTransfuge);
  rec.occ1.assign(occ1.begin(), occ1.end());
  rec.occ2.assign(t2.occurrences.begin(), t2.occurrences.end());
  rec.classe.assign(classe);
  rec.statut.assign(kStatutNb);
  const store::Ref ref = s.insertEnd("", rec);
  etat.treetransfuge->insert(forme, ref);
  etat.nbtransfuge1 = etat.nbtransfuge1.value_or(0) + nb1;
  etat.nbtransfuge2 = etat.nbtransfuge2.value_or(0) + t2.nbOcc;
  if (nb1 != t2.nbOcc) return Enregistrement::inegal;
  const auto statut = coincide(p, etat, occ1, t2.occurrences);
  if (!statut) return Enregistrement::inegal;
  rec.statut.assign(*statut);
  s.replace(ref, rec);
  return majprealign(g, textes, etat, occ1, t2.occurrences, premieres) ? Enregistrement::apparie
                                                                        : Enregistrement::echec;
}

// The type of the form in text 2, into t; false when text 2 has none.
bool typeTexte2(EtatFondation& g, const Textes& textes, std::string_view forme, TypeLu& t) {
  if (!textes[1].treetokforme || !g.stores.isOpen(textes[1].dbtoken)) return false;
  const store::Store& s = g.stores.get(textes[1].dbtoken);
  const auto r = chercheTypeForme(s, *textes[1].treetokforme, forme);
  if (!r) return false;
  lireType(s.encoded(*r), t);
  return true;
}

bool selectionner(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAncrage& etat,
                  std::string_view forme, const std::vector<std::uint32_t>& occ1, std::uint32_t nb1,
                  PremieresEntrees* premieres, Tampons& tampons) {
  // Through the anchor lexicon: the form's translation in text 2.
  if (etat.treelexiqueancrage && g.stores.isOpen(kDbLexique)) {
    if (auto r = etat.treelexiqueancrage->search(forme)) {
      const std::string traduction = g.stores.get(kDbLexique).read<std::string>(*r);
      if (typeTexte2(g, textes, traduction, tampons.type2)) {
        const Enregistrement e =
            enregistrer(g, textes, p, etat, forme, occ1, nb1, tampons.type2, kClasseMixte, premieres, tampons.rec);
        if (e != Enregistrement::inegal) return e == Enregistrement::apparie;
      }
    }
  }
  // The same form in text 2, when the stage admits its class.
  if (const auto classe = transfuge(g, etat, forme, kPasDebutDePhrase)) {
    if (typeTexte2(g, textes, forme, tampons.type2)) {
      const Enregistrement e =
          enregistrer(g, textes, p, etat, forme, occ1, nb1, tampons.type2, *classe, premieres, tampons.rec);
      if (e == Enregistrement::echec) return false;
    }
  }
  return true;
}

// The block of each occurrence, into b; the lists run from the highest
// segment down, so a repeated segment is looked up once.
void blocs(EtatFondation& g, store::Index& index, const std::vector<std::uint32_t>& table,
           const std::vector<std::uint32_t>& occ, std::vector<std::optional<std::uint32_t>>& b) {
  b.assign(occ.size(), std::nullopt);
  if (!table.empty()) {
    for (std::size_t k = 0; k < occ.size(); ++k)
      if (occ[k] < table.size() && table[occ[k]] != 0) b[k] = table[occ[k]];
    return;
  }
  for (std::size_t k = 0; k < occ.size(); ++k)
    b[k] = k > 0 && occ[k] == occ[k - 1] ? b[k - 1] : convert(g, index, occ[k]);
}

// What the block pairing reads of a transfuge record, decoded into buffers
// kept from one record to the next (every pass reads every record). The
// views hold while the record is not changed.
struct TransfugeLu {
  std::vector<std::uint32_t> occ1, occ2;
  std::string_view classe, statut;
};

void lireTransfuge(std::string_view octets, TransfugeLu& t) {
  store::TermReader r(octets);
  r.beginCompound(store::RecordCodec<celltransfuge>::name, store::RecordCodec<celltransfuge>::arity);
  r.array(t.occ1);
  r.array(t.occ2);
  t.classe = r.strView();
  t.statut = r.strView();
  if (!r.atEnd()) throw store::StoreError("record read as another type");
}

std::uint8_t codeStatut(std::string_view statut) {
  if (statut == kStatutNb) return 0;
  if (statut == kStatutOk) return 1;
  return 2;
}

void lireTransfuges(const store::Store& s, store::Index& index, TransfugesLus& lus) {
  lus.refs.clear();
  lus.occ.clear();
  lus.debuts.assign(1, 0);
  lus.statuts.clear();
  lus.classes.clear();
  lus.noms.clear();
  TransfugeLu t;
  for (auto r = index.first(); r; r = index.next()) {
    lireTransfuge(s.encoded(*r), t);
    const auto nom = std::find(lus.noms.begin(), lus.noms.end(), t.classe);
    lus.classes.push_back(static_cast<std::uint32_t>(nom - lus.noms.begin()));
    if (nom == lus.noms.end()) lus.noms.emplace_back(t.classe);
    lus.refs.push_back(*r);
    lus.occ.insert(lus.occ.end(), t.occ1.begin(), t.occ1.end());
    lus.debuts.push_back(lus.occ.size());
    lus.occ.insert(lus.occ.end(), t.occ2.begin(), t.occ2.end());
    lus.debuts.push_back(lus.occ.size());
    lus.statuts.push_back(codeStatut(t.statut));
  }
  lus.lus = true;
}

}  // namespace

std::optional<std::string_view> coincide(const ParametresAlignement& p, const EtatAncrage& etat,
                                         const std::vector<std::uint32_t>& l1, const std::vector<std::uint32_t>& l2) {
  if (l1.size() != l2.size()) return std::nullopt;
  const Debut d = etat.debut.value_or(Debut{});
  const Fin f = etat.fin.value_or(Fin{});
  const BandeDiagonale bande(ParametresBande::depuis(p.largeurdiag, p.seuillargeur), d.seg1, d.seg2, f.seg1, f.seg2);
  for (std::size_t k = 0; k < l1.size(); ++k)
    if (!bande.contient(l1[k], l2[k])) return kStatutDiag;
  return kStatutOk;
}

bool selecttransfuges(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAncrage& etat,
                      std::string_view forme, const std::vector<std::uint32_t>& occ1, std::uint32_t nb1,
                      PremieresEntrees* premieres) {
  Tampons tampons;
  return selectionner(g, textes, p, etat, forme, occ1, nb1, premieres, tampons);
}

bool relevertransfuges(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAncrage& etat) {
  if (!etat.treetransfuge || !g.stores.isOpen(textes[0].dbtoken) || !g.stores.isOpen(kDbTransfuge)) return false;
  etat.transfugeslus.lus = false;
  const store::Store& s = g.stores.get(textes[0].dbtoken);
  const bool lexique = etat.treelexiqueancrage != nullptr;
  // Only the pairings below change the anchor index and its records meanwhile.
  std::optional<PremieresEntrees> premieres;
  if (etat.treeal1 && g.stores.isOpen(kDbAncrage)) premieres.emplace(g.stores.get(kDbAncrage), *etat.treeal1);
  Tampons tampons;
  for (auto r = s.first(""); r; r = s.next(*r)) {
    // Most forms are no transfuge at the early stages: their occurrences are
    // read only for a form that may be one.
    if (!lexique && !transfuge(g, etat, formeDe(s, *r), kPasDebutDePhrase)) continue;
    TypeLu& t = tampons.type1;
    lireType(s.encoded(*r), t);
    if (!selectionner(g, textes, p, etat, t.forme, t.occurrences, t.nbOcc, premieres ? &*premieres : nullptr, tampons))
      break;
  }
  if (premieres) premieres->enregistrer();
  return true;
}

PairesBlocs coincide2(const std::vector<std::uint32_t>& l1, const std::vector<std::optional<std::uint32_t>>& b1,
                      const std::vector<std::uint32_t>& l2, const std::vector<std::optional<std::uint32_t>>& b2) {
  PairesBlocs out;
  coincide2(l1, b1, l2, b2, out);
  return out;
}

void coincide2(const std::vector<std::uint32_t>& l1, const std::vector<std::optional<std::uint32_t>>& b1,
               const std::vector<std::uint32_t>& l2, const std::vector<std::optional<std::uint32_t>>& b2,
               PairesBlocs& out) {
  const std::size_t n1 = l1.size(), n2 = l2.size();
  // The groups found later come first: they are laid from the back of room
  // for the longest pairing there can be, so that no list of the groups is
  // kept, and the front left over goes at the end.
  const std::size_t place = std::min(n1, n2);
  out.f1.resize(place);
  out.f2.resize(place);
  std::size_t libre = place;  // the groups so far fill [libre, place)
  auto poser = [&](std::size_t d1, std::size_t f1, std::size_t d2) {
    libre -= f1 - d1;
    std::copy(l1.begin() + static_cast<std::ptrdiff_t>(d1), l1.begin() + static_cast<std::ptrdiff_t>(f1),
              out.f1.begin() + static_cast<std::ptrdiff_t>(libre));
    std::copy(l2.begin() + static_cast<std::ptrdiff_t>(d2), l2.begin() + static_cast<std::ptrdiff_t>(d2 + f1 - d1),
              out.f2.begin() + static_cast<std::ptrdiff_t>(libre));
  };
  std::size_t p1 = 0, p2 = 0;
  // premgroupequilibre, repeated on the rests.
  while (p1 < n1 && p2 < n2) {
    const auto bx = b1[p1], by = b2[p2];
    if (!bx || !by) break;
    if (*bx > *by) {
      ++p1;  // no occurrence of that block is left in text 2
      continue;
    }
    if (*bx < *by) {
      ++p2;
      continue;
    }
    const std::uint32_t b = *bx;
    // suitefront: both lists in step while both stay in block b. The group
    // is balanced when both leave the block together, a list that ends
    // leaving it too.
    std::size_t q1 = p1 + 1, q2 = p2 + 1;
    bool equilibre = false;
    for (;;) {
      if ((q1 < n1 && !b1[q1]) || (q2 < n2 && !b2[q2])) break;  // a segment without a block
      const bool dans1 = q1 < n1 && *b1[q1] == b, dans2 = q2 < n2 && *b2[q2] == b;
      if (!dans1 && !dans2) {
        equilibre = true;
        break;
      }
      if (!(dans1 && dans2)) break;
      ++q1;
      ++q2;
    }
    if (equilibre) {
      poser(p1, q1, p2);
      p1 = q1;
      p2 = q2;
      continue;
    }
    // Block b is unbalanced: all its occurrences at the front of both lists go.
    ++p1;
    while (p1 < n1 && b1[p1] && *b1[p1] == b) ++p1;
    ++p2;
    while (p2 < n2 && b2[p2] && *b2[p2] == b) ++p2;
  }
  out.f1.erase(out.f1.begin(), out.f1.begin() + static_cast<std::ptrdiff_t>(libre));
  out.f2.erase(out.f2.begin(), out.f2.begin() + static_cast<std::ptrdiff_t>(libre));
}

bool confronter(EtatFondation& g, const Textes& textes, EtatAncrage& etat) {
  if (!etat.treetransfuge || !etat.treeconv1 || !etat.treeconv2 || !g.stores.isOpen(kDbTransfuge)) return false;
  store::Store& s = g.stores.get(kDbTransfuge);
  TransfugesLus& lus = etat.transfugeslus;
  if (!lus.lus || lus.refs.size() != etat.treetransfuge->size()) lireTransfuges(s, *etat.treetransfuge, lus);
  // Only the pairings below change the anchor index and its records meanwhile.
  std::optional<PremieresEntrees> premieres;
  if (etat.treeal1 && g.stores.isOpen(kDbAncrage)) premieres.emplace(g.stores.get(kDbAncrage), *etat.treeal1);
  std::vector<std::uint32_t> occ1, occ2;
  std::vector<std::optional<std::uint32_t>> b1, b2;
  PairesBlocs p;
  celltransfuge ecrit;
  for (std::size_t k = 0; k < lus.refs.size(); ++k) {
    const auto debut = lus.occ.begin();
    occ1.assign(debut + static_cast<std::ptrdiff_t>(lus.debuts[2 * k]),
                debut + static_cast<std::ptrdiff_t>(lus.debuts[2 * k + 1]));
    occ2.assign(debut + static_cast<std::ptrdiff_t>(lus.debuts[2 * k + 1]),
                debut + static_cast<std::ptrdiff_t>(lus.debuts[2 * k + 2]));
    blocs(g, *etat.treeconv1, etat.blocsconv1, occ1, b1);
    blocs(g, *etat.treeconv2, etat.blocsconv2, occ2, b2);
    coincide2(occ1, b1, occ2, b2, p);
    // Most records keep their status from one pass to the next; the others
    // are written again.
    const std::string_view statut = p.f1.empty() ? kStatutNb : kStatutOk;
    if (codeStatut(statut) != lus.statuts[k]) {
      ecrit.occ1.assign(occ1.begin(), occ1.end());
      ecrit.occ2.assign(occ2.begin(), occ2.end());
      ecrit.classe.assign(lus.noms[lus.classes[k]]);
      ecrit.statut.assign(statut);
      s.replace(lus.refs[k], ecrit);
      lus.statuts[k] = codeStatut(statut);
    }
    if (!p.f1.empty() && !majprealign(g, textes, etat, p.f1, p.f2, premieres ? &*premieres : nullptr)) break;
  }
  if (premieres) premieres->enregistrer();
  return true;
}

}  // namespace brivel
