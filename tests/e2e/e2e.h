#pragma once

// Helpers of the end-to-end runs: files in and out, the shared books, the
// sentence ids of an input and the coverage of an export's sides.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/scratch.h"

namespace brivel::test {

// The ids of the <s> elements of an xml input, in document order.
inline std::vector<std::string> sentenceIds(const std::string& xml) {
  static const std::regex sId(R"re(<s\s[^>]*\bid\s*=\s*"([^"]*)")re");
  std::vector<std::string> ids;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), sId); it != std::sregex_iterator(); ++it)
    ids.push_back((*it)[1]);
  return ids;
}

}  // namespace brivel::test
