/*
 * Turns settings given as strings into the tag, attribute and flag fields of EtatEntree. For
 * "xml", assertparametresxml checks the count of five and hands each string to its own setter; the
 * tag setters lower the names and store each beside its "/name" form. assertbalisespreal stands
 * apart and fills two parallel lists.
 */
#include "document/parametres_xml.h"

#include <charconv>

#include "foundation/tools.h"

namespace brivel {

std::string minusculesAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = maj_minuscule(c);
  return r;
}

listechaine analyseCleIndex(std::string_view attributs) {
  if (attributs.empty()) return {};
  return split(attributs, ' ');
}

listechaine addslashes(const listechaine& noms) {
  listechaine r;
  r.reserve(noms.size());
  for (const std::string& n : noms) r.push_back("/" + n);
  return r;
}

void assertbalisesintegration(EtatEntree& etat, std::string_view balises) {
  if (balises.empty()) {
    etat.recordxml = true;
    return;
  }
  // "DOC Text" gives doc and text, with /doc and /text to close them; fermantes is built first
  // because noms is then moved into etat.
  listechaine noms = split(minusculesAscii(balises), ' ');
  listechaine fermantes = addslashes(noms);
  etat.balisesintegration.emplace(std::move(noms), std::move(fermantes));
  etat.recordxml = false;
}

void assertbalises(EtatEntree& etat, std::string_view balise) {
  if (balise.empty()) return;
  std::string t = minusculesAscii(balise);
  etat.balises.emplace(t, "/" + t);
}

void assertbalisetok(EtatEntree& etat, std::string_view balise) {
  std::string t = minusculesAscii(balise);
  etat.balisetok.emplace(t, "/" + t);
}

void assertattributid(EtatEntree& etat, std::string_view attribut) {
  etat.attributid = attribut.empty() ? std::string("id") : std::string(attribut);
}

// Zero leaves the flag as it stands, so an earlier non-zero call keeps its effect.
void assertsegmentationinterne(EtatEntree& etat, long valeur) {
  if (valeur != 0) etat.segmentationinterne = true;
}

bool assertparametresxml(EtatEntree& etat, std::string_view format, const listechaine& parametres) {
  if (format != "xml") return true;
  if (parametres.size() != 5) return false;
  assertbalisesintegration(etat, parametres[0]);
  assertbalises(etat, parametres[1]);
  assertbalisetok(etat, parametres[4]);
  assertattributid(etat, parametres[2]);
  const std::string& s = parametres[3];
  long valeur = 0;
  auto [fin, err] = std::from_chars(s.data(), s.data() + s.size(), valeur);
  // from_chars stops without error at the first character it cannot use, so the end must be
  // checked too: "1x" reads as 1 but is refused. A value too large for long fails through err.
  if (s.empty() || err != std::errc() || fin != s.data() + s.size()) return false;
  assertsegmentationinterne(etat, valeur);
  return true;
}

listechaine listebalpreal_listebalisepreal(const listechaine& noms) {
  listechaine r;
  r.reserve(noms.size());
  for (const std::string& n : noms) r.push_back("<" + n + "/>");
  return r;
}

void assertbalisespreal(EtatEntree& etat, std::string_view balises) {
  listechaine noms;
  for (std::string& n : split(minusculesAscii(balises), ' '))
    if (!n.empty()) noms.push_back(std::move(n));
  // The tags are built before noms is moved; "P  Head" gives <p/> and <head/>, the empty piece
  // between the two blanks being gone.
  etat.listebalisepreal = listebalpreal_listebalisepreal(noms);
  etat.listeeltpreal = std::move(noms);
}

}  // namespace brivel
