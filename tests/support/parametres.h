#pragma once

// The engine's built-in alignment values, as a run without a parameter store
// would take them, for the tests that drive the engine directly.

#include <vector>

#include "config/parametres.h"

namespace brivel::test {

inline void parametresIntegres(ParametresAlignement& p) {
  p.rapportlongueurscar = 1.18;
  p.variancerapportlongueurscar = 4.0;
  p.largeurdiag = std::vector<double>{3, 1, 0.1};
  p.seuillargeur = std::vector<double>{3, 10};
  p.pt = std::vector<double>{0.883, 0.0442, 0.0442, 0.0049, 0.0049, 0.01, 0.0044, 0.0044};
  p.coeffdistaligne = std::vector<double>{1, 0.5, 0.5};
  p.longueurencar = 1;
  p.decalageancrage = 3;
  p.pasdesiterations = 5;
  p.amplitudemaximum = 900;
  p.transitionsfixes = 1;
}

}  // namespace brivel::test
