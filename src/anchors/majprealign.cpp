// Anchor candidate updates: the pairs proposed by the transfuge pairings are
// counted in the anchor store; the protected anchors never change.

#include <algorithm>
#include <charconv>
#include <exception>
#include <string>
#include <utility>

#include "anchors/ancrages.h"
#include "anchors/interne.h"
#include "foundation/keys.h"

namespace brivel {

using ancrages_detail::Ligne;

JournalFichier::~JournalFichier() {
  try {
    vider();
  } catch (const std::exception&) {
    // A log that can no longer be written loses its last lines, as it would
    // have lost them in its own buffer.
  }
}

void JournalFichier::ligne(EtatFondation& g, std::string_view ligne) {
  if (!w_) w_ = &g.io.writer(kLogSymbol);
  attente_.append(ligne);
  attente_.push_back('\n');
  if (attente_.size() >= kLot) vider();
}

void JournalFichier::vider() {
  if (attente_.empty()) return;
  w_->write(attente_);
  attente_.clear();
}

namespace {

// The pair (i, j) proposed again, on the record a found under i's key.
// False when the record stays as it is (no candidate of the extraction, or
// a protected anchor).
[[nodiscard]] bool majpaire(EtatFondation& g, JournalFichier& journal, cellal& a, std::uint32_t i, std::uint32_t j) {
  if (a.segs1.size() != 2) return false;
  if (a.segs1[1] == 0) return false;
  if (a.status == kStatutOk && a.segs2.size() == 1 && a.segs2[0] == j) {
    ++a.segs1[1];
    journal.ligne(g, Ligne() << "Ajout d'un point redondant : " << i << "," << j << "   " << a.segs1[1]
                                 << " fois.");
    return true;
  }
  // A conflict keeps every text-2 segment proposed since, the latest first.
  a.segs2.insert(a.segs2.begin(), j);
  a.status = std::string(kStatutConflit);
  return true;
}

// A pair (i, j) whose key has no entry: a candidate of count 1, written
// from `nouveau` (whose lists keep their room from one pair to the next).
// False when its segments have no position.
[[nodiscard]] bool nouvellePaire(EtatFondation& g, JournalFichier& journal, const Textes& textes,
                                 const EtatAncrage& etat, store::Store& s, store::Index& al1,
                                 PremieresEntrees* premieres, cellal& nouveau, std::uint32_t i, std::uint32_t j) {
  const store::Ref bidon = etat.refbidon.value_or(store::Ref{});
  nouveau.num = 0;
  nouveau.prev = nouveau.next = bidon;
  nouveau.segs1.assign({i, 1});
  nouveau.segs2.assign(1, j);
  nouveau.status.assign(kStatutOk);
  const store::Ref r = s.insertEnd("", nouveau);
  al1.insert(num_key(i, kLongueurCleAncrage), r);
  if (premieres) premieres->ajouter(i, r, bidon, j);
  const auto p1 = positionSegment(g, textes, etat, 0, i);
  const auto p2 = positionSegment(g, textes, etat, 1, j);
  if (!p1 || !p2) return false;
  journal.ligne(g, Ligne() << "Insertion d'un nouveau point " << i << "," << j << "(" << *p1 << "," << *p2 << ")");
  return true;
}

}  // namespace

PremieresEntrees::PremieresEntrees(store::Store& s, store::Index& al1) : s_(s) {
  for (std::optional<store::Ref> r = al1.first(); r; r = al1.next()) {
    const auto cur = al1.current();
    if (!cur) break;
    // Only a key written as the updates write it is one they can ask for.
    std::uint32_t i = 0;
    const std::string& cle = cur->first;
    const auto [fin, erreur] = std::from_chars(cle.data(), cle.data() + cle.size(), i);
    if (erreur != std::errc() || fin != cle.data() + cle.size() || cle != num_key(i, kLongueurCleAncrage)) continue;
    if (i >= places_.size() || places_[i] == 0) (void)nouvelle(i, *r);
  }
}

PremieresEntrees::Entree& PremieresEntrees::nouvelle(std::uint32_t i, store::Ref r) {
  if (i >= places_.size()) places_.resize(std::max<std::size_t>(std::size_t{i} + 1, 2 * places_.size()), 0);
  entrees_.emplace_back();
  places_[i] = static_cast<std::uint32_t>(entrees_.size());
  Entree& e = entrees_.back();
  e.ref = r;
  return e;
}

void PremieresEntrees::lire(Entree& e) {
  cellal a = s_.read<cellal>(e.ref);
  e.lue = true;
  if (a.segs1.size() == 2 && a.segs2.size() == 1 && a.status == kStatutOk) {
    e.num = a.num;
    e.prev = a.prev;
    e.next = a.next;
    e.i = a.segs1[0];
    e.compte = a.segs1[1];
    e.j = a.segs2[0];
    return;
  }
  autres_.push_back(std::move(a));
  e.autre = static_cast<std::uint32_t>(autres_.size());
}

void PremieresEntrees::changer(std::uint32_t place) {
  Entree& e = entrees_[place];
  if (e.changee) return;
  e.changee = true;
  changees_.push_back(place);
}

std::optional<bool> PremieresEntrees::proposer(EtatFondation& g, std::uint32_t i, std::uint32_t j) {
  if (i >= places_.size() || places_[i] == 0) return std::nullopt;
  const std::uint32_t place = places_[i] - 1;
  Entree& e = entrees_[place];
  if (!e.lue) lire(e);
  if (e.autre != 0) {
    if (!majpaire(g, journal_, autres_[e.autre - 1], i, j)) return false;
    changer(place);
    return true;
  }
  // As majpaire on al(num, prev, next, [e.i, compte], [e.j], "ok").
  if (e.compte == 0) return false;
  if (e.j == j) {
    ++e.compte;
    journal_.ligne(g, Ligne() << "Ajout d'un point redondant : " << i << "," << j << "   " << e.compte << " fois.");
  } else {
    autres_.push_back(cellal{e.num, e.prev, e.next, {e.i, e.compte}, {j, e.j}, std::string(kStatutConflit)});
    e.autre = static_cast<std::uint32_t>(autres_.size());
  }
  changer(place);
  return true;
}

void PremieresEntrees::ajouter(std::uint32_t i, store::Ref r, store::Ref bidon, std::uint32_t j) {
  if (i < places_.size() && places_[i] != 0) return;
  Entree& e = nouvelle(i, r);
  e.prev = e.next = bidon;
  e.i = i;
  e.compte = 1;
  e.j = j;
  e.lue = true;
}

void PremieresEntrees::enregistrer() {
  // The entries changed and their records lie all over memory: each is asked
  // for a few writes ahead, the entry first, then the record it names.
  const std::size_t n = changees_.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k + 16 < n) __builtin_prefetch(&entrees_[changees_[k + 16]]);
    if (k + 8 < n) {
      const store::Ref r = entrees_[changees_[k + 8]].ref;
      if (s_.contains(r)) __builtin_prefetch(s_.encoded(r).data());
    }
    Entree& e = entrees_[changees_[k]];
    if (e.autre != 0) {
      s_.replace(e.ref, autres_[e.autre - 1]);
    } else {
      ecrit_.num = e.num;
      ecrit_.prev = e.prev;
      ecrit_.next = e.next;
      ecrit_.segs1.assign({e.i, e.compte});
      ecrit_.segs2.assign(1, e.j);
      ecrit_.status.assign(kStatutOk);
      s_.replace(e.ref, ecrit_);
    }
    e.changee = false;
  }
  changees_.clear();
  journal_.vider();
}

bool majprealign(EtatFondation& g, const Textes& textes, const EtatAncrage& etat, const std::vector<std::uint32_t>& l1,
                 const std::vector<std::uint32_t>& l2, PremieresEntrees* premieres) {
  if (!etat.treeal1) return false;
  // The entries were read from the anchor store, open as long as they live:
  // a pairing calls here once per transfuge, and the store is not looked up
  // by name each time.
  if (!premieres && !g.stores.isOpen(kDbAncrage)) return false;
  store::Store& s = premieres ? premieres->magasin() : g.stores.get(kDbAncrage);
  JournalFichier seul;
  JournalFichier& journal = premieres ? premieres->journal() : seul;
  const std::size_t n = std::min(l1.size(), l2.size());
  cellal seulNouveau;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t i = l1[k], j = l2[k];
    if (premieres) {
      if (premieres->proposer(g, i, j).has_value()) continue;
    } else if (const auto r = etat.treeal1->search(num_key(i, kLongueurCleAncrage))) {
      cellal a = s.read<cellal>(*r);
      if (majpaire(g, journal, a, i, j)) s.replace(*r, a);
      continue;
    }
    if (!nouvellePaire(g, journal, textes, etat, s, *etat.treeal1, premieres,
                       premieres ? premieres->nouveau() : seulNouveau, i, j))
      return false;
  }
  return l1.size() == l2.size();
}

void deleteancrage(EtatFondation& g, std::uint32_t i, store::Index& index, store::Ref ref, std::uint32_t count) {
  if (count == 0) return;
  (void)index.erase(num_key(i, kLongueurCleAncrage), ref);
  g.stores.get(kDbAncrage).erase("", ref);
}

bool deleteprealign(EtatFondation& g, EtatAncrage& etat) {
  if (!etat.treeal1 || !g.stores.isOpen(kDbAncrage)) return false;
  store::Store& s = g.stores.get(kDbAncrage);
  cellal a;
  for (auto r = s.first(""); r;) {
    const auto suivant = s.next(*r);
    lireCellal(s, *r, a);
    if (a.segs1.size() != 2) break;
    // As deleteancrage, on the store at hand.
    if (a.segs1[1] != 0) {
      (void)etat.treeal1->erase(num_key(a.segs1[0], kLongueurCleAncrage), *r);
      s.erase("", *r);
    }
    r = suivant;
  }
  return true;
}

}  // namespace brivel
