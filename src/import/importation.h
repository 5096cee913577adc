#pragma once

// Reading aligned texts into link stores: cesAlign anchor files and bitexts.
//
// A link store (selector `dbalignement`) holds al(N, Prev, Next, SegsI,
// SegsJ, "ok") links on its main chain in file order, "index1" / "index2"
// (key length 8) from every segment number of each side to its link, "nbbin"
// the count, "Debut" / "Fin" the first and last link. In mode "Co" the main
// chain holds word correspondences indco(-1.0, Ids1, Ids2) instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/etat_entree.h"
#include "document/texte.h"
#include "foundation/cellal.h"
#include "foundation/cellindco.h"  // the records of mode "Co"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/store.h"
#include "readers/lecture.h"

namespace brivel {

// The state of one import: the reading state of its files, and the indexes
// "index1" and "index2" and the last link written of the link store it
// builds on `dbalignement`.
struct EtatImport : EtatLecture {
  store::Index* treeal1 = nullptr;
  store::Index* treeal2 = nullptr;
  std::optional<store::Ref> refprecedente;
};

// Reads the cesAlign file `fichier` into the link store file `fichierStore`
// (built in memory on `dbalignement` and copied there): links of type
// `type` ("Preal", "Al" or "Co"), the part `pos1` (from 1) of each link's
// targets belonging to text 1 and `pos2` to text 2; `bordures` 1 adds the
// border links [0]-[0] and [nbseg1+1]-[nbseg2+1]. Gives the number of records
// written; 0 after a reading that failed, which leaves no store file and is
// told on the log and the screen. Nothing only when the import could not be
// run at all (an alignment store already open, a missing file).
[[nodiscard]] std::optional<std::uint32_t> importerAlignement(EtatFondation& g, const Textes& textes,
                                                              std::string_view fichier, std::string_view fichierStore,
                                                              std::string_view type, int pos1, int pos2, int bordures);
// The same with the input state of the caller, whose `docsourcecible` (the id
// prefixes of the last linkGrp) stays in force for a later file.
[[nodiscard]] std::optional<std::uint32_t> importerAlignement(EtatFondation& g, const Textes& textes, EtatImport& etat,
                                                              std::string_view fichier, std::string_view fichierStore,
                                                              std::string_view type, int pos1, int pos2, int bordures);

// --- Link writers (the link store open on `dbalignement`) -------------------

// Writes one link, or nothing: nothing in mode "Co", nothing for two empty
// sides, nothing for one empty side in mode "Preal". Fails when the writing
// state (treeal1, treeal2, compte, refprecedente) is absent.
[[nodiscard]] bool enregistrerbinome(EtatFondation& g, EtatImport& etat, const listeentier& segsI,
                                     const listeentier& segsJ);
// Writes one word correspondence (mode "Co").
[[nodiscard]] bool enregistrercorresp(EtatFondation& g, EtatImport& etat, const listechaine& ids1,
                                      const listechaine& ids2);
// The border links, when `bordures` is 1 (never in mode "Co"); the closing one
// fails without nbseg1 and nbseg2.
[[nodiscard]] bool ajoutdebut(EtatFondation& g, EtatImport& etat, int bordures);
[[nodiscard]] bool ajoutfin(EtatFondation& g, const Textes& textes, EtatImport& etat, int bordures);
// Links the main chain both ways and writes "Debut" and "Fin".
void chainebinomes(EtatFondation& g, const EtatImport& etat);
// In mode "Preal", the log line for a link that is not one-to-one.
void avertissementbinomeincorrect(EtatFondation& g, const EtatImport& etat, const listeentier& segsI,
                                  const listeentier& segsJ);
// The n-th (from 1) element; out of range it logs the position error, sets
// `erreurposition` and gives nothing.
[[nodiscard]] std::optional<std::string> niemeelt(EtatFondation& g, EtatImport& etat, const listechaine& liste,
                                                  std::uint32_t n);

// --- cesAlign reader ----------------------------------------------------------

// One tag of a cesAlign file: linkGrp sets the id prefixes, link is written.
// Fails (ending the reading) when a link's targets lack a part the positions ask for.
[[nodiscard]] bool traiterbalisecesalign(EtatFondation& g, const Textes& textes, EtatImport& etat,
                                         const std::string& element, const std::string& attributs);
// The segment numbers of the blank-separated ids of one side; the ids from the
// first one not found on are dropped (with a log line, and counted in
// *inconnus when given).
listeentier strlisteid_listenumseg(EtatFondation& g, std::string_view prefixe, std::string_view db, store::Index* bt,
                                   std::string_view ids, std::uint32_t* inconnus = nullptr);
// The segment record of id, bare first, then prefix + id; the full id is
// compared, so ids sharing their first key-length bytes stay apart.
[[nodiscard]] std::optional<store::Ref> id_search(EtatFondation& g, std::string_view prefixe, std::string_view db,
                                                  store::Index* bt, std::string_view id);

}  // namespace brivel
