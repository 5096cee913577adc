#pragma once

// The learning pass of the lexical correspondences: it walks aligned couples
// (the token lists of the two sides of one aligned pair) and adds, by the
// signed step of the pass (+1 learns a corpus, -1 takes it back), the number
// of couples holding each token key, the number holding each pair of keys,
// and the pair counters. The parameter stores and the stop-list store must be
// open. Every couple is applied whole or not at all: all its checks (a key
// to take back that the store lacks, a count that would go below 0 or past
// 32 bits, a language out of codes) come before its first change.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "corresp/etat_corresp.h"
#include "document/etat_entree.h"
#include "document/texte.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/store.h"
#include "foundation/token.h"

namespace brivel {

// The link format of a corpus given as a text file of line pairs (odd lines
// text 1, even lines text 2).
inline constexpr std::string_view kFormatLignesAlignees = "txt AlignTxt";

// The tokens of a side without the repeats of a key: each key kept at its
// last occurrence, in the order of the side.
listetoken eliminedoublon(const listechaine& attrs, const listetoken& tokens);

// Learns one couple: stop words out, repeats out, occurrences, pairs and
// counters, nbbin. Fails, changing nothing, when a check fails.
[[nodiscard]] bool apprendreCouple(EtatFondation& g, EtatCorresp& etat, std::int32_t increment,
                                   const listetoken& tokens1, const listetoken& tokens2);

// A line of a line-pair corpus as learnt: its sentences' strings in order,
// spacing strings included, each a token ["orth", S], cut by the sentence
// rules of etat.
listetoken ligne_listetoken(EtatEntree& etat, std::string_view ligne);

// Imports a cesAlign file into a link store file for the store form; given
// the two texts (their id indexes set) and the positions of the two texts'
// parts in an xtargets value. The driver binds the alignment import.
using ImportLiens = std::function<bool(EtatFondation& g, const Textes& textes, std::string_view fichierCes,
                                       std::string_view fichierStore, int pos1, int pos2)>;

struct CorpusAppris {
  std::string file1, format1, file2, format2;
  std::string alignFile, alignFormat;
  int pos1 = 1, pos2 = 2;  // the parts of an xtargets value that text 1 and text 2 take
  std::int32_t increment = 1;
};

// The pass over a corpus: the line-pair form (file1 and file2 empty,
// alignFormat "txt AlignTxt"), or the store form (two documents, "dat"
// segment stores or documents in a reader's format, and their links, a
// "dat" link store or a "ces" file through importer). The documents and
// links of the store form are worked under the run prefix. Succeeds when at
// least one couple was learnt; chain "calcp0" is then 0.
[[nodiscard]] bool calcCoocTrad(EtatFondation& g, EtatCorresp& etat, const CorpusAppris& corpus,
                                const ImportLiens& importer = {});

// Learns the links of a link store open under `selLiens` (every record of
// its main chain a couple), the segments read from the two segment stores
// through their number indexes. Stops at the first couple that fails. The
// number of couples learnt.
std::uint32_t apprendreLiens(EtatFondation& g, EtatCorresp& etat, std::int32_t increment, std::string_view selLiens,
                             std::string_view entete, std::string_view selSegment1, store::Index& nums1,
                             std::string_view selSegment2, store::Index& nums2);

// Marks the P0 values out of date (chain "calcp0" = 0).
void marquerP0Perime(EtatFondation& g);

}  // namespace brivel
