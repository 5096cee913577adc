#pragma once

// Files limited in size while a function runs, the signal of a write past
// the limit ignored: a write then fails with EFBIG as on a full disk, and
// the runs that the function starts inherit both.

#include <csignal>
#include <sys/resource.h>

namespace brivel::test {

template <class F>
auto avecLimite(rlim_t octets, F f) {
  rlimit avant{};
  ::getrlimit(RLIMIT_FSIZE, &avant);
  rlimit limite = avant;
  limite.rlim_cur = octets;
  struct sigaction ignorer {}, ancien{};
  ignorer.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignorer, &ancien);
  ::setrlimit(RLIMIT_FSIZE, &limite);
  struct Retour {
    rlimit limite;
    struct sigaction action;
    ~Retour() {
      ::setrlimit(RLIMIT_FSIZE, &limite);
      ::sigaction(SIGXFSZ, &action, nullptr);
    }
  } retour{avant, ancien};
  return f();
}

}  // namespace brivel::test
