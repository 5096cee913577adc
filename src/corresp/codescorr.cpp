/*
 * Turns tokens into string keys, looks those keys up in the parameter store and gives three-byte
 * codes to the new ones. majCodeAAA drives the work segment by segment: majcodeaaalistetoken
 * builds each key with token_cle, finds its record with chercheOcc or makes one with donnerCode
 * and nouvelleOcc, then writes the code into the token. The code counters in EtatCorresp are
 * shared by these steps and move in memory; majCodeAAA writes its side's counter back to the store
 * after the loop.
 */
#include "corresp/codescorr.h"

#include <cstddef>

#include "corresp/paramcorr.h"
#include "document/stores.h"
#include "foundation/log.h"
#include "foundation/tools.h"

namespace brivel {

namespace {

// Gives a reference, so that a caller moves the counter in the state itself. Anything but 1 means
// side 2 here, so callers check the side first.
std::optional<std::string>& compteurCode(EtatCorresp& etat, int side) {
  return side == 1 ? etat.codeaaa1 : etat.codeaaa2;
}

// An absent counter stays absent, so the limit is logged once, on the step past the last code.
void avancer(EtatFondation& g, std::optional<std::string>& compteur) {
  if (!compteur) return;
  std::optional<std::string> suivant = codeSuivant(*compteur);
  if (!suivant) {
    compteur.reset();
    writeLog(g, "limites du code atteintes.");
    return;
  }
  compteur = std::move(suivant);
}

// The current code of the side, and the counter moved past it.
std::optional<std::string> donnerCode(EtatFondation& g, EtatCorresp& etat, int side) {
  std::optional<std::string>& compteur = compteurCode(etat, side);
  if (!compteur || compteur->size() != 3) return std::nullopt;
  // Copied before the advance, which overwrites or removes the counter; the last code is thus
  // still given.
  std::string code = *compteur;
  avancer(g, compteur);
  return code;
}

}  // namespace

std::string concatcle(std::string_view a, std::string_view b) {
  if (b.empty()) return std::string(a);
  if (a.empty()) return std::string(b);
  std::string out;
  out.reserve(a.size() + 1 + b.size());
  out.append(a).append("#").append(b);
  return out;
}

std::string token_cle(const listechaine& attrs, const Token& token) {
  // Joining the non-empty values left to right gives the same key as the
  // right-to-left concatcle chain: an empty value never adds a "#".
  std::string key;
  // With attributes "base" and "pos", a token with "orth" "chats", no "base" and "pos" "N" gives
  // "chats#N". With no value at all the key is empty.
  for (const std::string& attr : attrs) {
    std::string_view v = tag_valeur(token, attr);
    if (v.empty() && egalSansCasse(attr, "base")) v = tag_valeur(token, "orth");
    if (v.empty()) continue;
    if (!key.empty()) key += '#';
    key.append(v);
  }
  return key;
}

std::optional<std::string> codecourant1(const EtatCorresp& etat) {
  if (etat.codeaaa1 && etat.codeaaa1->size() == 3) return etat.codeaaa1;
  return std::nullopt;
}
std::optional<std::string> codecourant2(const EtatCorresp& etat) {
  if (etat.codeaaa2 && etat.codeaaa2->size() == 3) return etat.codeaaa2;
  return std::nullopt;
}

void nextcode1(EtatFondation& g, EtatCorresp& etat) { avancer(g, etat.codeaaa1); }
void nextcode2(EtatFondation& g, EtatCorresp& etat) { avancer(g, etat.codeaaa2); }

std::optional<std::string> codeSuivant(std::string_view code) {
  if (code.size() != 3) return std::nullopt;
  std::string out(code);
  // Adds one with carry from the last byte: 24 24 FF resets its last byte to 24 and raises the
  // middle one, giving 24 25 24.
  for (int i = 2; i >= 0; --i) {
    // Compared unsigned: where char is signed, 0xFF would read as -1, pass as below the maximum
    // and never carry.
    auto b = static_cast<unsigned char>(out[static_cast<std::size_t>(i)]);
    if (b < kCodeMax) {
      out[static_cast<std::size_t>(i)] = static_cast<char>(b + 1);
      return out;
    }
    out[static_cast<std::size_t>(i)] = static_cast<char>(kCodeMin);
  }
  return std::nullopt;
}

std::optional<OccTrouvee> chercheOcc(const store::Store& pc, store::Index& keyTree, std::string_view key) {
  std::optional<store::Ref> ref = keyTree.search(key);
  if (!ref) return std::nullopt;
  const auto longueur = static_cast<std::size_t>(keyTree.keyLength());
  // A key shorter than the limit was not cut, so the first entry found is its own.
  if (key.size() < longueur) return OccTrouvee{*ref, pc.read<cellocc>(*ref)};
  // Every entry of the cut key, in insertion order, until one is this key.
  const std::string_view coupe = key.substr(0, longueur);
  // With a key length of 4, "manger" and "mangue" share the entry "mang": a search for "mangue"
  // passes over the record holding "manger". The walk stops once the index leaves the cut key.
  for (bool premier = true; ref; ref = keyTree.next(), premier = false) {
    if (!premier) {
      const std::optional<std::pair<std::string, store::Ref>> entree = keyTree.current();
      if (!entree || entree->first != coupe) break;
    }
    cellocc occ = pc.read<cellocc>(*ref);
    if (occ.cle.empty() || occ.cle == key) return OccTrouvee{*ref, std::move(occ)};
  }
  return std::nullopt;
}

cellocc nouvelleOcc(const store::Index& keyTree, std::uint32_t count, std::string code, std::string_view key) {
  cellocc occ{count, std::move(code), {}};
  // A key of exactly the limit is kept too: a longer key cut to that length shares its entry, and
  // an empty cle would match them all.
  if (key.size() >= static_cast<std::size_t>(keyTree.keyLength())) occ.cle = key;
  return occ;
}

std::optional<std::string> token_code(EtatFondation& g, const EtatCorresp& etat, store::Index& keyTree,
                                      const Token& token) {
  static const listechaine vide;
  const std::string key = token_cle(etat.listetagcleindex ? *etat.listetagcleindex : vide, token);
  std::optional<OccTrouvee> trouvee = chercheOcc(g.stores.get(kDbParamCorr), keyTree, key);
  if (!trouvee) return std::nullopt;
  return std::move(trouvee->occ.code);
}

std::optional<Token> majcodeaaatoken(EtatFondation& g, std::string_view code, const Token& token) {
  std::optional<Token> out = majTag_valeur(token, kAttrCode, code);
  if (!out) writeLog(g, "Anomalie dans le calcul des index aaa");
  return out;
}

std::optional<listetoken> majcodeaaalistetoken(EtatFondation& g, EtatCorresp& etat, int side, store::Index& keyTree,
                                               store::Index& codeTree, const listechaine& attrs,
                                               const listetoken& tokens) {
  if (side != 1 && side != 2) return std::nullopt;
  store::Store& pc = g.stores.get(kDbParamCorr);
  listetoken out;
  out.reserve(tokens.size());
  for (const Token& t : tokens) {
    const std::string key = token_cle(attrs, t);
    std::string code;
    if (std::optional<OccTrouvee> trouvee = chercheOcc(pc, keyTree, key)) {
      code = std::move(trouvee->occ.code);
    } else {
      std::optional<std::string> nouveau = donnerCode(g, etat, side);
      // The list is given up, but records already inserted for its earlier tokens stay in the
      // store.
      if (!nouveau) return std::nullopt;
      code = std::move(*nouveau);
      // The count starts at 0 because coding a text learns no couple.
      store::Ref r = pc.insertEnd("", nouvelleOcc(keyTree, 0, code, key));
      // Indexed at once, so a repeat of the key later in the list finds this record and takes the
      // same code.
      keyTree.insert(key, r);
      codeTree.insert(code, r);
    }
    std::optional<Token> nt = majcodeaaatoken(g, code, t);
    if (!nt) return std::nullopt;
    out.push_back(std::move(*nt));
  }
  return out;
}

bool majCodeAAA(EtatFondation& g, EtatCorresp& etat, int side, std::string_view segmentDb, store::Index& keyTree,
                store::Index& codeTree, const listechaine& attrs) {
  if (!g.stores.isOpen(segmentDb)) return false;
  store::Store& seg = g.stores.get(segmentDb);
  bool complet = true;
  for (std::optional<store::Ref> r = seg.first(""); r; r = seg.next(*r)) {
    cellsegment s = seg.read<cellsegment>(*r);
    writeLog(g, "Harmonisation des index pour la phrase " + s.id);
    std::optional<listetoken> nouveaux = majcodeaaalistetoken(g, etat, side, keyTree, codeTree, attrs, s.tokens);
    if (!nouveaux) {
      complet = false;
      break;
    }
    // Reached only when the whole list was coded, so a failing segment keeps its stored tokens
    // while earlier ones stay re-coded.
    s.tokens = std::move(*nouveaux);
    seg.replace(*r, s);
  }
  // The counter is saved even after a segment that could not be re-coded:
  // the codes given before it are in the store and must not be given again.
  if (side != 1 && side != 2) return false;
  const std::optional<std::string>& compteur = compteurCode(etat, side);
  if (!compteur) return false;
  store::Store& pc = g.stores.get(kDbParamCorr);
  const std::string chain = side == 1 ? "codeaaa1" : "codeaaa2";
  std::vector<std::string> liste;
  // The chain holds the code as a list of one-byte strings: "$$%" is saved as "$", "$", "%".
  for (char c : *compteur) liste.emplace_back(1, c);
  if (std::optional<store::Ref> ref = pc.first(chain)) pc.replace(*ref, liste);
  else pc.insertEnd(chain, liste);
  return complet;
}

}  // namespace brivel
