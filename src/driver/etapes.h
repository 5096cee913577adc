#pragma once

// A run as a sequence of named steps. Each step succeeds or fails, writing
// its own log lines; the sequence stops at the first step that fails. Later
// stages of a run (a pre-alignment between the anchors and the engine, a
// loader that reads an aligned bitext instead of the two texts, an evaluation
// after the export) take their place by inserting or replacing steps by name.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"

namespace brivel {

// How a sequence of steps ended.
struct IssuePipeline {
  bool aligne = false;
  // The step that stopped it, as the line on standard error names it.
  std::string etape;
  // That step has already printed its own line on standard error.
  bool signale = false;
};

// The outcome of a step that went through, and of one that stopped the run.
[[nodiscard]] inline IssuePipeline reussite() { return {true, {}, false}; }
[[nodiscard]] inline IssuePipeline arret(std::string etape, bool signale = false) {
  return {false, std::move(etape), signale};
}

struct Etape {
  std::string nom;
  // The part of the run whose duration the log gives (BRIVEL_TIMINGS):
  // consecutive steps of one group are timed together.
  std::string groupe;
  std::function<IssuePipeline(Run& run, const Reglages& r)> executer;
};

// The steps of a run, in the order they run. Names are unique.
class Etapes {
 public:
  Etapes() = default;
  Etapes(std::initializer_list<Etape> etapes);

  // Adds a step at the end.
  void ajouter(Etape etape);
  // Adds a step before / after the step of that name; false (and nothing
  // added) when there is no such step or the name is taken.
  [[nodiscard]] bool insererAvant(std::string_view nom, Etape etape);
  [[nodiscard]] bool insererApres(std::string_view nom, Etape etape);
  // Puts a step in the place of the step of that name; false when there is none.
  [[nodiscard]] bool remplacer(std::string_view nom, Etape etape);
  // Removes the step of that name; false when there is none.
  [[nodiscard]] bool retirer(std::string_view nom);

  [[nodiscard]] const std::vector<Etape>& liste() const { return etapes_; }
  [[nodiscard]] std::vector<std::string> noms() const;

 private:
  [[nodiscard]] std::vector<Etape>::iterator trouver(std::string_view nom);
  [[nodiscard]] bool nomPris(std::string_view nom) const;

  std::vector<Etape> etapes_;
};

// Runs the steps in order until one fails. The log is written out after each
// step that went through, with the duration of its group (when asked for)
// once the group's last step is done. Store and platform errors that no step
// turns into a failure are thrown.
[[nodiscard]] IssuePipeline executerEtapes(Run& run, const Reglages& r, const Etapes& etapes);

}  // namespace brivel
