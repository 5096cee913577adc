#pragma once

// A text read on a thread of its own while the run reads the text before it.
// The reading gets a foundation state of its own, made from the run's: the
// same session, work prefix and log flags, its own stores, its log and its
// screen written into memory, a statistics store of its own. The two
// readings thus share nothing that either changes. What the reading gave
// reaches the run only when taken, once the text before it is read, so that
// the log, the screen and the statistics get exactly what a reading in turn
// would have written then.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "foundation/etat.h"

namespace brivel {

class LectureParallele {
 public:
  // Reads the text (lire: the reading of it on the state it is given, true
  // when it succeeds); suffixe: the text's suffix, which names its
  // statistics and its work stores.
  using Lecture = std::function<bool(EtatFondation&)>;
  LectureParallele(const EtatFondation& run, std::string suffixe, Lecture lire);
  // Waits for the reading; one not taken is abandoned.
  ~LectureParallele();
  LectureParallele(const LectureParallele&) = delete;
  LectureParallele& operator=(const LectureParallele&) = delete;

  // Waits for the reading, then hands the run what it gave, as if it had
  // been made on the run: its log lines and screen output, its statistics,
  // the stores kept for their next reading. Gives back what the reading
  // gave back, or throws what it threw (after its log lines).
  [[nodiscard]] bool prendre(EtatFondation& run);
  // Waits for the reading, then lets go of what it gave: its log and screen
  // output are dropped and the work stores it wrote under the run's prefix
  // removed, as if it had never been made.
  void abandonner();

 private:
  void attendre();

  std::unique_ptr<EtatFondation> etat_;
  std::string suffixe_;
  std::string journal_;
  std::string ecran_;
  bool lu_ = false;
  bool fini_ = false;
  std::exception_ptr erreur_;
  std::thread fil_;
};

}  // namespace brivel
