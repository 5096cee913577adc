#pragma once

// The alignment pipeline: from the two input names to the alignment store
// prefix + "_Alignement.dat".

#include <string>
#include <string_view>
#include <vector>

#include "foundation/globals.h"

namespace brivel {

// How the pipeline ended.
struct IssuePipeline {
  bool aligne = false;
  // The step that stopped it, as the line on standard error names it.
  std::string etape;
  // That step has already printed its own line on standard error.
  bool signale = false;
};

// Records the settings as session values, reads both documents into their
// token and segment stores, opens them with the alignment parameters, obtains
// the anchor points and runs the alignment engine, which writes
// prefix + "_Alignement.dat". Each step runs only when the one before it
// succeeded; a failing step has written its own log lines. listeXml:
// container, segmentation element, id attribute, internal segmentation,
// token element. Store and platform errors that no step turns into a
// failure are thrown.
[[nodiscard]] IssuePipeline alignerDirectement(Globals& g, std::string_view file1, std::string_view file2,
                                               std::string_view paramFile, std::string_view format1,
                                               std::string_view format2, std::string_view encoding1,
                                               std::string_view encoding2,
                                               const std::vector<std::string>& listeXml,
                                               std::string_view prealTag, std::string_view anchorFile,
                                               std::string_view anchorFormat, std::string_view saveDat);

}  // namespace brivel
