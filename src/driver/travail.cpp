#include "driver/travail.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "config/parametres.h"
#include "config/session.h"
#include "config/stats.h"
#include "document/stores.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {


// The later stages only read the documents: opening them read-only keeps a
// saved store given as input from ever being marked or rewritten by a run.
bool ouvrirEnLecture(Globals& g, std::string_view selecteur, std::string_view fichier) {
  try {
    g.stores.openReadOnly(selecteur, fichier, store::Place::in_file, /*acceptInvalid=*/true);
  } catch (const store::StoreError&) {
    writeLog(g,
             "Un probleme est survenu lors de l'ouverture du fichier (fichier non trouve, endommage ou deja "
             "ouvert en ecriture) : " +
                 std::string(fichier));
    return false;
  }
  g.db_ouvertes.emplace_back(selecteur);
  return true;
}

std::optional<std::uint32_t> compteur(Globals& g, std::string_view selecteur, std::string_view fichier,
                                      std::string_view chaine) {
  store::Store& s = g.stores.get(selecteur);
  if (std::optional<store::Ref> r = s.first(chaine)) return s.read<std::uint32_t>(*r);
  writeLog(g, "Le compteur " + std::string(chaine) + " manque dans " + std::string(fichier));
  return std::nullopt;
}

struct ComptesToken {
  std::uint32_t nbTok = 0;
  std::uint32_t nbOcc = 0;
};

std::optional<ComptesToken> ouvrirToken(Globals& g, std::string_view selecteur, std::string_view fichier,
                                        store::Index*& key, store::Index*& code, store::Index*& forme) {
  if (!ouvrirEnLecture(g, selecteur, fichier)) return std::nullopt;
  IndexToken ix = ouvrirIndexToken(g.stores.get(selecteur));
  key = ix.key;
  code = ix.code;
  forme = ix.forme;
  std::optional<std::uint32_t> nbTok = compteur(g, selecteur, fichier, kChaineNbTok);
  if (!nbTok) return std::nullopt;
  std::optional<std::uint32_t> nbOcc = compteur(g, selecteur, fichier, kChaineNbOcc);
  if (!nbOcc) return std::nullopt;
  return ComptesToken{*nbTok, *nbOcc};
}

std::optional<std::uint32_t> ouvrirSegment(Globals& g, std::string_view selecteur, std::string_view fichier,
                                           store::Index*& num, store::Index*& id, store::Index*& preal,
                                           std::optional<std::uint32_t>& nbseg) {
  if (!ouvrirEnLecture(g, selecteur, fichier)) return std::nullopt;
  IndexSegment ix = ouvrirIndexSegment(g.stores.get(selecteur));
  std::optional<std::uint32_t> n = compteur(g, selecteur, fichier, kChaineNbSeg);
  if (!n) return std::nullopt;
  num = ix.num;
  id = ix.id;
  preal = ix.preal;
  nbseg = *n;
  return n;
}

bool ouvrirJournal(Globals& g) {
  try {
    if (appendFichierTxt(g, kJournalSymbol, kJournalFile)) return true;
  } catch (const platform::PlatformError&) {
  }
  writeLog(g, "Impossible d'ouvrir le journal " + std::string(kJournalFile) + " ; le journal est " +
                  std::string(kJournalRepli) + ".");
  try {
    g.io.open(kJournalSymbol, kJournalRepli, platform::FileMode::write);
    if (std::find(g.file_ouverts.begin(), g.file_ouverts.end(), kJournalSymbol) == g.file_ouverts.end())
      g.file_ouverts.emplace_back(kJournalSymbol);
  } catch (const platform::PlatformError&) {
    writeLog(g, "Impossible d'ouvrir le journal " + std::string(kJournalRepli) + ".");
  }
  return false;
}

}  // namespace

IssueChargement chargerFichiersEtVariables(Globals& g, std::string_view token1, std::string_view token2,
                                           std::string_view segment1, std::string_view segment2,
                                           std::string_view fichierParam, std::string_view suffixe1,
                                           std::string_view suffixe2) {
  std::optional<ComptesToken> t1 =
      ouvrirToken(g, kDbToken1, token1, g.treetokkey1, g.treetokcode1, g.treetokforme1);
  if (!t1) return IssueChargement::echoue;
  std::optional<ComptesToken> t2 =
      ouvrirToken(g, kDbToken2, token2, g.treetokkey2, g.treetokcode2, g.treetokforme2);
  if (!t2) return IssueChargement::echoue;
  std::optional<std::uint32_t> s1 =
      ouvrirSegment(g, kDbSegment1, segment1, g.treesegnum1, g.treesegid1, g.treesegpreal1, g.nbseg1);
  if (!s1) return IssueChargement::echoue;
  std::optional<std::uint32_t> s2 =
      ouvrirSegment(g, kDbSegment2, segment2, g.treesegnum2, g.treesegid2, g.treesegpreal2, g.nbseg2);
  if (!s2) return IssueChargement::echoue;

  if (!chargerParametres(g, g, std::string(fichierParam))) return IssueChargement::parametresRefuses;
  if (!ouvrirJournal(g)) return IssueChargement::echoue;

  bool rouvert = false;
  try {
    rouvert = ouvreInFile(g, fichierStats, selStats);
  } catch (const store::StoreError&) {
    // The opening helper turns every problem it knows into a failure; this
    // rebuilds the counts for the later stages should one still escape it.
    if (!recreerdbstats(g, suffixe1, suffixe2, *s1, t1->nbOcc, t1->nbTok, *s2, t2->nbOcc, t2->nbTok))
      writeLog(g, std::string(fichierStats) + " n'a pas pu etre recree.");
    return IssueChargement::echoue;
  }
  return rouvert ? IssueChargement::charge : IssueChargement::echoue;
}

void fermerFichiersEtVariables(Globals& g) {
  g.nbseg1.reset();
  g.nbseg2.reset();
  for (store::Index** h : {&g.treetokkey1, &g.treetokkey2, &g.treetokcode1, &g.treetokcode2, &g.treetokforme1,
                           &g.treetokforme2, &g.treesegid1, &g.treesegid2, &g.treesegnum1, &g.treesegnum2,
                           &g.treesegpreal1, &g.treesegpreal2})
    *h = nullptr;
  file_ferme(g, kJournalSymbol);
  for (std::string_view sel : {selStats, kDbToken1, kDbToken2, kDbSegment1, kDbSegment2}) {
    auto it = std::find(g.db_ouvertes.begin(), g.db_ouvertes.end(), sel);
    if (it == g.db_ouvertes.end()) continue;
    g.db_ouvertes.erase(it);
    db_closeAnyway(g, sel);
  }
}

void viderSession(Globals& g) {
  viderSession(g, [&g] {
    g.transitcar.clear();
    g.transittok.clear();
    fermerFichiersEtVariables(g);
  });
}

}  // namespace brivel
