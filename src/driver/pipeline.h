#pragma once

// The alignment pipeline: from the two input names to the alignment store
// prefix + "_Alignement.dat".

#include <string_view>
#include <vector>
#include <string>

#include "foundation/globals.h"

namespace brivel {

// Records the settings as session values, reads both documents into their
// token and segment stores, opens them with the alignment parameters, obtains
// the anchor points and runs the alignment engine, which writes
// prefix + "_Alignement.dat". listeXml: container, segmentation element, id
// attribute, internal segmentation, token element.
[[nodiscard]] bool alignerDirectement(Globals& g, std::string_view file1, std::string_view file2,
                                      std::string_view paramFile, std::string_view format1,
                                      std::string_view format2, std::string_view encoding1,
                                      std::string_view encoding2, const std::vector<std::string>& listeXml,
                                      std::string_view prealTag, std::string_view anchorFile,
                                      std::string_view anchorFormat, std::string_view saveDat);

}  // namespace brivel
