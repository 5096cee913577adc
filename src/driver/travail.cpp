/*
 * Gathers what the later stages work on and gives it back at the end of the run. Loading is a
 * fixed chain: token stores, segment stores, parameters, journal, statistics, each step reached
 * only when the one before succeeded. The helpers report an expected failure by an empty optional
 * or false. Index handles and segment counts are published in g.textes and open stores are listed
 * in g.db_ouvertes, which closing relies on to find what is left to close.
 */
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
bool ouvrirEnLecture(EtatFondation& g, std::string_view selecteur, std::string_view fichier) {
  try {
    // acceptInvalid also lets in a store flagged as not closed cleanly.
    g.stores.openReadOnly(selecteur, fichier, store::Place::in_file, /*acceptInvalid=*/true);
  } catch (const store::StoreError&) {
    writeLog(g,
             "Un probleme est survenu lors de l'ouverture du fichier (fichier non trouve, endommage ou deja "
             "ouvert en ecriture) : " +
                 std::string(fichier));
    return false;
  }
  // Registered only once the open has succeeded, so closing never meets a selector whose open
  // failed here.
  g.db_ouvertes.emplace_back(selecteur);
  return true;
}

// Reads the first record of the named chain. An empty result means the chain has no record; a
// stored count of 0 comes back as a value, so callers must test the optional and not the number.
std::optional<std::uint32_t> compteur(EtatFondation& g, std::string_view selecteur, std::string_view fichier,
                                      std::string_view chaine) {
  store::Store& s = g.stores.get(selecteur);
  if (std::optional<store::Ref> r = s.first(chaine)) return s.read<std::uint32_t>(*r);
  writeLog(g, "Le compteur " + std::string(chaine) + " manque dans " + std::string(fichier));
  return std::nullopt;
}

// Unlike nbseg, these counts are not published in the state: they are handed back for
// recreerdbstats alone.
struct ComptesToken {
  std::uint32_t nbTok = 0;
  std::uint32_t nbOcc = 0;
};

// The index handles are published before the counts are read, so a missing count returns empty
// with the handles set and the store still registered; fermerFichiersEtVariables takes both back.
std::optional<ComptesToken> ouvrirToken(EtatFondation& g, Texte& t, std::string_view fichier) {
  if (!ouvrirEnLecture(g, t.dbtoken, fichier)) return std::nullopt;
  IndexToken ix = ouvrirIndexToken(g.stores.get(t.dbtoken));
  t.treetokkey = ix.key;
  t.treetokcode = ix.code;
  t.treetokforme = ix.forme;
  std::optional<std::uint32_t> nbTok = compteur(g, t.dbtoken, fichier, kChaineNbTok);
  if (!nbTok) return std::nullopt;
  std::optional<std::uint32_t> nbOcc = compteur(g, t.dbtoken, fichier, kChaineNbOcc);
  if (!nbOcc) return std::nullopt;
  return ComptesToken{*nbTok, *nbOcc};
}

std::optional<std::uint32_t> ouvrirSegment(EtatFondation& g, Texte& t, std::string_view fichier) {
  if (!ouvrirEnLecture(g, t.dbsegment, fichier)) return std::nullopt;
  IndexSegment ix = ouvrirIndexSegment(g.stores.get(t.dbsegment));
  std::optional<std::uint32_t> n = compteur(g, t.dbsegment, fichier, kChaineNbSeg);
  if (!n) return std::nullopt;
  // Published only after the count is known: a text without its count gets no segment handles
  // either.
  t.treesegnum = ix.num;
  t.treesegid = ix.id;
  t.treesegpreal = ix.preal;
  t.nbseg = *n;
  return n;
}

// Returns true only for the run's own journal. With the fallback open the result is still false,
// so loading ends as echoue, but the journal symbol is then usable.
bool ouvrirJournal(EtatFondation& g) {
  try {
    if (appendFichierTxt(g, kJournalSymbol, kJournalFile)) return true;
  } catch (const platform::PlatformError&) {
  }
  writeLog(g, "Impossible d'ouvrir le journal " + std::string(kJournalFile) + " ; le journal est " +
                  std::string(kJournalRepli) + ".");
  try {
    g.io.open(kJournalSymbol, kJournalRepli, platform::FileMode::write);
    // The symbol may already be listed from an earlier open; a second entry would outlive a single
    // removal.
    if (std::find(g.file_ouverts.begin(), g.file_ouverts.end(), kJournalSymbol) == g.file_ouverts.end())
      g.file_ouverts.emplace_back(kJournalSymbol);
  } catch (const platform::PlatformError&) {
    writeLog(g, "Impossible d'ouvrir le journal " + std::string(kJournalRepli) + ".");
  }
  return false;
}

}  // namespace

IssueChargement chargerFichiersEtVariables(Run& g, std::string_view token1, std::string_view token2,
                                           std::string_view segment1, std::string_view segment2,
                                           std::string_view fichierParam, std::string_view suffixe1,
                                           std::string_view suffixe2) {
  std::optional<ComptesToken> t1 = ouvrirToken(g, g.textes[0], token1);
  if (!t1) return IssueChargement::echoue;
  std::optional<ComptesToken> t2 = ouvrirToken(g, g.textes[1], token2);
  if (!t2) return IssueChargement::echoue;
  std::optional<std::uint32_t> s1 = ouvrirSegment(g, g.textes[0], segment1);
  if (!s1) return IssueChargement::echoue;
  std::optional<std::uint32_t> s2 = ouvrirSegment(g, g.textes[1], segment2);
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

void fermerFichiersEtVariables(Run& g) {
  // Handles and counts go first, while the stores they belong to are still open, so no entry
  // refers to a closed store.
  for (Texte& t : g.textes) {
    t.nbseg.reset();
    t.oublierIndex();
  }
  file_ferme(g, kJournalSymbol);
  for (std::string_view sel : {selStats, g.textes[0].dbtoken, g.textes[1].dbtoken, g.textes[0].dbsegment,
                               g.textes[1].dbsegment}) {
    auto it = std::find(g.db_ouvertes.begin(), g.db_ouvertes.end(), sel);
    if (it == g.db_ouvertes.end()) continue;
    // Removed from the registry before the close, so a repeated call skips this selector.
    g.db_ouvertes.erase(it);
    db_closeAnyway(g, sel);
  }
}

void viderSession(Run& g) {
  // Selects the overload that takes a callback, so this is not a recursion.
  viderSession(g, [&g] {
    g.lexique.transitcar.clear();
    g.lexique.transittok.clear();
    fermerFichiersEtVariables(g);
  });
}

}  // namespace brivel
