/*
 * Keeps the steps of a run in one vector whose order is the order of execution, and runs them. The
 * editing calls look a step up by name and return false, with the vector untouched, when the edit
 * cannot be made; ajouter asserts instead. executerEtapes walks the finished list and hands back
 * the first result that is not aligned.
 */
#include "driver/etapes.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "foundation/log.h"

namespace brivel {

Etapes::Etapes(std::initializer_list<Etape> etapes) {
  for (const Etape& e : etapes) ajouter(e);
}

void Etapes::ajouter(Etape etape) {
  // A name given twice is a caller's bug: insertions by name would find the
  // first step only.
  assert(!nomPris(etape.nom) && "two steps of a run have one name");
  etapes_.push_back(std::move(etape));
}

bool Etapes::insererAvant(std::string_view nom, Etape etape) {
  auto it = trouver(nom);
  if (it == etapes_.end() || nomPris(etape.nom)) return false;
  etapes_.insert(it, std::move(etape));
  return true;
}

bool Etapes::insererApres(std::string_view nom, Etape etape) {
  auto it = trouver(nom);
  if (it == etapes_.end() || nomPris(etape.nom)) return false;
  // When the named step is the last, it + 1 is end() and the new step is appended.
  etapes_.insert(it + 1, std::move(etape));
  return true;
}

bool Etapes::remplacer(std::string_view nom, Etape etape) {
  auto it = trouver(nom);
  if (it == etapes_.end()) return false;
  // The new step may keep the name of the one it replaces; a different name has to be free.
  if (etape.nom != it->nom && nomPris(etape.nom)) return false;
  *it = std::move(etape);
  return true;
}

bool Etapes::retirer(std::string_view nom) {
  auto it = trouver(nom);
  if (it == etapes_.end()) return false;
  etapes_.erase(it);
  return true;
}

std::vector<std::string> Etapes::noms() const {
  std::vector<std::string> out;
  out.reserve(etapes_.size());
  for (const Etape& e : etapes_) out.push_back(e.nom);
  return out;
}

std::vector<Etape>::iterator Etapes::trouver(std::string_view nom) {
  return std::find_if(etapes_.begin(), etapes_.end(), [&](const Etape& e) { return e.nom == nom; });
}

bool Etapes::nomPris(std::string_view nom) const {
  return std::any_of(etapes_.begin(), etapes_.end(), [&](const Etape& e) { return e.nom == nom; });
}

IssuePipeline executerEtapes(Run& run, const Reglages& r, const Etapes& etapes) {
  const std::vector<Etape>& liste = etapes.liste();
  std::optional<Instant> debutGroupe;
  for (std::size_t k = 0; k < liste.size(); ++k) {
    const Etape& e = liste[k];
    // The clock starts with the first step of a group and is reset only after its last one.
    if (!debutGroupe) debutGroupe = maintenant();
    IssuePipeline issue = e.executer(run, r);
    if (!issue.aligne) return issue;
    // Only neighbours are compared: groups A, A, B, A give three durations, two of them for A.
    const bool finDeGroupe = k + 1 == liste.size() || liste[k + 1].groupe != e.groupe;
    if (finDeGroupe) {
      finEtape(run, e.groupe, *debutGroupe);
      debutGroupe.reset();
    } else {
      flushLog(run);
    }
  }
  return reussite();
}

}  // namespace brivel
