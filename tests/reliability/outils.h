#pragma once

// Files of the scratch folder as the reliability tests write and read them.

#include "support/files.h"
#include "support/scratch.h"

namespace brivel::test {

// The sample pair as a.en.txt and a.fr.txt.
inline void writeSample() {
  writeFile("a.en.txt", readFile(sourceDir() / "samples" / "lighthouse.en.txt"));
  writeFile("a.fr.txt", readFile(sourceDir() / "samples" / "lighthouse.fr.txt"));
}

}  // namespace brivel::test
