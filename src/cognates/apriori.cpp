/*
 * Walks the token types of text 1 once, looks their forms up in text 2 and sums the occurrences of
 * those that pass the filters. The transfuge test is handed the anchor state, so its flag is
 * raised before the walk. The output file is opened only after the walk, so a missing store leaves
 * it untouched.
 */
#include "cognates/apriori.h"

#include <algorithm>
#include <string>

#include "anchors/transfuges.h"
#include "document/stores.h"
#include "document/texte.h"
#include "foundation/listetoken.h"
#include "foundation/log.h"
#include "foundation/platform.h"

namespace brivel {

namespace {

constexpr std::string_view kSymboleApriori = "apriori";

}  // namespace

std::optional<CompteApriori> compteAncragesApriori(EtatFondation& g, const Textes& textes, EtatAncrage& etat,
                                                   std::string_view libelle, std::string_view fichier) {
  const Texte &t1 = textes[0], &t2 = textes[1];
  for (const Texte* t : {&t1, &t2}) {
    // Text 1 is only walked, so just text 2 needs its form index; a null index is logged as a
    // missing store too.
    if (!g.stores.isOpen(t->dbtoken) || (t == &t2 && t2.treetokforme == nullptr)) {
      writeLog(g, nomDbToken(t->suffixe) + " n'existe pas !");
      return std::nullopt;
    }
  }
  const store::Store& s1 = g.stores.get(t1.dbtoken);
  const store::Store& s2 = g.stores.get(t2.dbtoken);
  // Every form but "," "." ";" and the stop words is a transfuge while the
  // flag is up; it is put back as it was found.
  struct Drapeau {
    bool& d;
    bool avant;
    // Runs on every way out from here, a throw while writing the file included.
    ~Drapeau() { d = avant; }
  } drapeau{etat.integretransfuge, etat.integretransfuge};
  etat.integretransfuge = true;
  CompteApriori c;
  for (auto r = s1.first(""); r; r = s1.next(*r)) {
    const celltoken type1 = s1.read<celltoken>(*r);
    if (type1.forme.size() <= 1 || type1.forme == kJointure) continue;
    const auto r2 = chercheTypeForme(s2, *t2.treetokforme, type1.forme);
    if (!r2) continue;
    if (!transfuge(g, etat, type1.forme, kPasDebutDePhrase)) continue;
    const celltoken type2 = s2.read<celltoken>(*r2);
    if (type1.nbOcc >= kOccurrencesMaxApriori || type2.nbOcc >= kOccurrencesMaxApriori) continue;
    c.occurrences1 += type1.nbOcc;
    c.occurrences2 += type2.nbOcc;
    // A form found 7 times in text 1 and 4 times in text 2 adds 7, 4 and 4.
    c.appariables += std::min(type1.nbOcc, type2.nbOcc);
  }

  g.io.open(kSymboleApriori, fichier, platform::FileMode::append, platform::LineEnd::crlf);
  platform::TextWriter& out = g.io.writer(kSymboleApriori);
  out.line(std::string(libelle) + " : \t" + std::to_string(c.occurrences1) + "\t" + std::to_string(c.occurrences2) +
           "\t" + std::to_string(c.appariables));
  g.io.close(kSymboleApriori);
  return c;
}

}  // namespace brivel
