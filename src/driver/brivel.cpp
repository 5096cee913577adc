#include "driver/brivel.h"

#include <cstdio>

namespace brivel {

int mainBrivel(int argc, char** argv) {
  (void)argv;
  if (argc < 3) {
    std::fputs("usage: brivel FILE1 FILE2 [OPTIONS]\n", stdout);
    return 2;
  }
  std::fputs("brivel: the alignment stages are not built yet; see brivel.log\n", stderr);
  return 1;
}

}  // namespace brivel
