/*
 * Gives the rest of the document module a narrow way into the reading state: plain queries,
 * counter steps, takes that empty an entry, and the building of ids. Nothing is kept here; every
 * function works on the EtatEntree it is passed. The steps and the ids are tied by order: an id is
 * built from the counter as it stands, so the step comes first, and two ids generated without a
 * step between them are equal.
 */
#include "document/etat_entree.h"

namespace brivel {

// Assigning a fresh value drops this state's share of typesencours, while the indexes behind the
// raw handles are left undestroyed.
void reinitialiser(EtatEntree& etat) { etat = EtatEntree{}; }

std::optional<std::uint32_t> nbocc(const EtatEntree& e) { return e.nbocc; }
std::optional<std::uint32_t> nbcar(const EtatEntree& e) { return e.nbcar; }
std::optional<std::uint32_t> nbs(const EtatEntree& e) { return e.nbs; }
std::optional<std::uint32_t> nbocc1(const EtatEntree& e) { return e.nbocc1; }
std::optional<std::uint32_t> nbocc2(const EtatEntree& e) { return e.nbocc2; }
std::optional<std::uint32_t> pos1(const EtatEntree& e) { return e.pos1; }
std::optional<std::uint32_t> pos2(const EtatEntree& e) { return e.pos2; }
std::optional<store::Index*> treedbstructure(const EtatEntree& e) {
  // A null handle becomes an empty optional, so a result that holds a value is never a null
  // pointer.
  if (!e.treedbstructure) return std::nullopt;
  return e.treedbstructure;
}

std::optional<std::string> name(const EtatEntree& e) {
  if (!e.name || e.name->empty()) return std::nullopt;
  return e.name;
}

std::optional<std::pair<std::string, std::string>> docsourcecible(const EtatEntree& e) { return e.docsourcecible; }

// An absent entry matches no value, not even the empty string.
bool l1(const EtatEntree& e, std::string_view langue) { return e.l1 && *e.l1 == langue; }
bool l2(const EtatEntree& e, std::string_view langue) { return e.l2 && *e.l2 == langue; }
bool typeal(const EtatEntree& e, std::string_view type) { return e.typeal && *e.typeal == type; }
bool indexpardefaut(const EtatEntree& e, const store::Index* index) {
  // Without the first test, a null argument would match an absent index.
  return e.indexpardefaut != nullptr && e.indexpardefaut == index;
}
bool plusieursfichiers(const EtatEntree& e) { return e.plusieursfichiers; }
bool erreurposition(const EtatEntree& e) { return e.erreurposition; }
bool notext(const EtatEntree& e) { return e.notext; }

namespace {

bool avancer(std::optional<std::uint32_t>& compteur, std::uint32_t k) {
  if (!compteur) return false;
  *compteur += k;
  return true;
}

std::string retirer(std::optional<std::string>& entree) {
  std::string v = entree ? std::move(*entree) : std::string();
  // Moving the string out leaves the optional engaged, so only the reset makes the entry absent
  // again.
  entree.reset();
  return v;
}

// Generated ids carry the counter (the caller has advanced it already);
// ids read from the input are kept, prefixed by the file name when a text
// has several files that may reuse them.
std::string calcid(const EtatEntree& e, std::string_view attr, const std::optional<std::uint32_t>& compteur,
                   char lettre) {
  std::string id;
  if (e.plusieursfichiers) {
    // With several files the name must be set, or value() throws std::bad_optional_access.
    id = e.name.value();
    id += '-';
  }
  if (attr.empty()) {
    id += lettre;
    // With several files, name "a" and counter 12, an empty attr gives "a-s12" for a segment, and
    // attr "p3" gives "a-p3".
    id += std::to_string(compteur.value());
  } else {
    id += attr;
  }
  return id;
}

}  // namespace

bool incnbseg(EtatEntree& e) { return avancer(e.nbseg, 1); }
bool incnbs(EtatEntree& e) { return avancer(e.nbs, 1); }
bool incnbtok(EtatEntree& e) { return avancer(e.nbtok, 1); }
bool incnbocc(EtatEntree& e) { return avancer(e.nbocc, 1); }
bool incnbcar(EtatEntree& e, std::uint32_t k) { return avancer(e.nbcar, k); }

std::string retracttext(EtatEntree& e) { return retirer(e.text); }
std::string retractbase(EtatEntree& e) { return retirer(e.base); }
std::string retractctag(EtatEntree& e) { return retirer(e.ctag); }
std::string retractnodeid(EtatEntree& e) { return retirer(e.nodeid); }

std::string calcidseg(const EtatEntree& e, std::string_view attr) { return calcid(e, attr, e.nbs, 's'); }
std::string calcidtok(const EtatEntree& e, std::string_view attr) { return calcid(e, attr, e.nbocc, 't'); }

}  // namespace brivel
