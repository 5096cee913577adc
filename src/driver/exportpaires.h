#pragma once

// The exports of a run whose file names paired several files on each side
// and that names no export file: one export per pair, holding the links of
// that pair's file of text 1.

#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"

namespace brivel {

// Writes r.exportsParPaire from the open alignment store (its "index1") and
// the segment store of text 1, each from the first to the last link that
// holds a segment of the pair's file of text 1 (the links between them that
// hold only segments of text 2 come with them). Gives the exports that were
// not written (a pair whose file gave no segment or no link is logged),
// in pairing order; empty when every pair has its export.
std::vector<std::string> exporterParPaire(Run& g, const Reglages& r);

}  // namespace brivel
