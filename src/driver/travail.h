#pragma once

// The work stores of the later stages: once both documents are read, their
// token and segment stores are opened for reading with the handles of their
// indexes and their segment counts in the global state, the alignment
// parameters are loaded, the run's journal is opened and the statistics
// store reopened. They stay open to the end of the run.

#include <string_view>

#include "driver/run.h"

namespace brivel {

inline constexpr std::string_view kJournalSymbol = "journal";
inline constexpr std::string_view kJournalFile = "_Journal.txt";
// The journal of a run whose own journal cannot be opened.
inline constexpr std::string_view kJournalRepli = "journal.txt";

enum class IssueChargement {
  charge,
  echoue,
  // The parameter store was refused; its loader has already told standard
  // error why.
  parametresRefuses,
};

// Opens the stores (full file names) as dbtoken1, dbtoken2, dbsegment1 and
// dbsegment2 and publishes treetokkey1..treesegpreal2, nbseg1 and nbseg2;
// loads the parameter store `fichierParam`; opens prefix + "_Journal.txt"
// for appending on `journal`; reopens prefix + "_Stats.dat" on dbstats.
// Stops at the first step that fails, leaving what it opened and published
// before in place. A store lacking one of its indexes throws store::StoreError.
[[nodiscard]] IssueChargement chargerFichiersEtVariables(Run& g, std::string_view token1,
                                                         std::string_view token2, std::string_view segment1,
                                                         std::string_view segment2, std::string_view fichierParam,
                                                         std::string_view suffixe1, std::string_view suffixe2);

// Withdraws the entries published above, closes the journal and the five
// stores; a second call changes nothing.
void fermerFichiersEtVariables(Run& g);

// The session reset of a run: the configuration's (session values, prefix,
// open-store registry, session store), the transitions of the token-pattern
// automaton and the work stores above.
void viderSession(Run& g);

}  // namespace brivel
