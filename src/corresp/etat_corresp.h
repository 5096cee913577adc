#pragma once

// The lexical correspondences' own state: the handles of their parameter,
// co-occurrence and stop-list stores while they are open, the learnt counters
// and the code counters of the two languages held outside their chains while
// the parameter store is open, and the scoring weights learnt from the
// counters. The learnt character and token counts are kept apart from the
// two texts' own counts of the same names (Texte::nbcar, Texte::nbtok), so
// that opening or closing a parameter store leaves the texts' counts alone.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/listtypes.h"
#include "foundation/store.h"

namespace brivel {

struct EtatCorresp {
  // The parameter store: token key -> occurrence of side 1 and side 2, code
  // -> the same occurrence; the co-occurrence store: two codes -> their pair.
  store::Index* treedbparamcorr1 = nullptr;
  store::Index* treedbparamcorr2 = nullptr;
  store::Index* treedbparamcorrcode1 = nullptr;
  store::Index* treedbparamcorrcode2 = nullptr;
  store::Index* treedbparamcorrcooc = nullptr;
  // The stop words of side 1 and side 2 while an extraction runs.
  store::Index* treedbstoplist1 = nullptr;
  store::Index* treedbstoplist2 = nullptr;

  // The learnt counters: bytes of the forms and tokens kept of side 1 and
  // side 2, positions far from (nbpos1) and near (nbpos2) the diagonal,
  // transfuge pairs, cognates by class, compared token pairs and aligned
  // segment pairs.
  std::optional<std::uint32_t> nbcar1;
  std::optional<std::uint32_t> nbcar2;
  std::optional<std::uint32_t> nbtok1;
  std::optional<std::uint32_t> nbtok2;
  std::optional<std::uint32_t> nbpos1;
  std::optional<std::uint32_t> nbpos2;
  std::optional<std::uint32_t> nbtrans;
  std::optional<std::uint32_t> nbcog0;
  std::optional<std::uint32_t> nbcog1;
  std::optional<std::uint32_t> nbcog2;
  std::optional<std::uint32_t> nbcomp;
  std::optional<std::uint32_t> nbbin;

  // The next token code of each language (three bytes); absent once every
  // code of the language has been given.
  std::optional<std::string> codeaaa1;
  std::optional<std::string> codeaaa2;

  // The token attributes whose values make the index key.
  std::optional<listechaine> listetagcleindex;
  // Files learnt since the parameter stores were opened.
  std::optional<listechaine> listenouveauxfichiers;
  // The parameter store was changed since it was opened.
  bool modifdbparamcorr = false;

  // The scoring weights of word correspondences, learnt from the counters:
  // one per cognate class 0..3, and for a pair far from (spos1) or near
  // (spos2) the diagonal of its sentence pair. Absent until learnt.
  std::array<std::optional<double>, 4> scascognat;
  std::optional<double> spos1;
  std::optional<double> spos2;
};

}  // namespace brivel
