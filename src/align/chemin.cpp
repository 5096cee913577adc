/*
 * Holds the cells of the best-path search in memory as rows of contiguous columns, and moves that
 * table to and from a store file. Every record gets a rank, counted from 1 in the order stored;
 * rank 0 marks a slot that is only padding, so scans skip it, and writers use the rank to restore
 * the storage order. A second record for a filled cell goes to a side list, and the row keeps the
 * first. The closing functions update the distance tally and the anchor offset of the alignment
 * state.
 */
#include "align/chemin.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <tuple>
#include <unordered_map>

#include "foundation/keys.h"
#include "foundation/wrappers.h"

namespace brivel {

// ---------------------------------------------------------------------------
// TableChemin

TableChemin::Case& TableChemin::place(std::uint32_t i, std::uint32_t j) {
  // Creates the slot when needed, so a caller must test its rank to know whether it is filled. The
  // reference lasts only until the next call, which may move the row. Rows grow by at least half:
  // with 100 rows, i = 100 gives 150.
  if (i >= lignes_.size()) lignes_.resize(std::max<std::size_t>(static_cast<std::size_t>(i) + 1, lignes_.size() + lignes_.size() / 2));
  Ligne& l = lignes_[i];
  if (l.cases.empty()) {
    // A row of the band fills outwards from where the search first reaches
    // it; start with room on both sides.
    constexpr std::uint32_t kMarge = 8;
    // For j = 20 the row covers columns 12 to 28; for j = 5 the base stops at 0 and the row covers
    // 0 to 13.
    l.base = j > kMarge ? j - kMarge : 0;
    l.cases.resize(static_cast<std::size_t>(j - l.base) + kMarge + 1);
    return l.cases[j - l.base];
  }
  // Taken in 64 bits because the end of a row may be 2^32, one past the last column number.
  const std::uint64_t fin = static_cast<std::uint64_t>(l.base) + l.cases.size();
  if (j >= l.base && j < fin) return l.cases[j - l.base];
  // Grow towards j by at least a quarter of the row, so that a row reached
  // cell by cell is copied a logarithmic number of times.
  const std::uint64_t marge = std::max<std::uint64_t>(16, l.cases.size() / 4);
  if (j < l.base) {
    const std::uint32_t nouvelleBase =
        static_cast<std::uint32_t>(j > marge ? static_cast<std::uint64_t>(j) - marge : 0);
    // Old cells shift right by the columns gained in front. With base 100, 40 cells and j = 95,
    // the margin is 16, the new base 79 and the shift 21.
    const std::size_t decalage = l.base - nouvelleBase;
    std::vector<Case> cases(l.cases.size() + decalage);
    std::copy(l.cases.begin(), l.cases.end(), cases.begin() + static_cast<std::ptrdiff_t>(decalage));
    l.cases = std::move(cases);
    l.base = nouvelleBase;
  } else {
    const std::uint64_t nouvelleFin = std::min<std::uint64_t>(static_cast<std::uint64_t>(j) + 1 + marge,
                                                              std::uint64_t{1} << 32);
    l.cases.resize(static_cast<std::size_t>(nouvelleFin - l.base));
  }
  return l.cases[j - l.base];
}

std::uint16_t TableChemin::nouvelleMarque() {
  // Marks run from 1 to 65535, and 0 belongs to no search. Before the counter restarts, every mark
  // is wiped, or an old cell could pass for one of the new search.
  if (marque_ == 0xFFFF) {
    for (Ligne& l : lignes_)
      for (Case& k : l.cases) k.marque = 0;
    marque_ = 0;
  }
  return ++marque_;
}

void TableChemin::stocker(std::uint32_t i, std::uint32_t j, const cellchemin& c, std::uint16_t marque) {
  const auto ordre = static_cast<std::uint32_t>(nbEnregistrements_ + 1);
  Case& k = place(i, j);
  // The first record keeps its place, values and mark; the later one only joins the side list, yet
  // still uses up a rank, so ranks have no gaps.
  if (k.ordre != 0) {
    doublons_.push_back({ordre, i, j, c});
  } else {
    k.dist = c.dist;
    k.b1 = c.b1;
    k.b2 = c.b2;
    k.marque = marque;
    k.ordre = ordre;
  }
  ++nbEnregistrements_;
}

void TableChemin::remplacer(std::uint32_t i, std::uint32_t j, const cellchemin& c) {
  if (!contient(i, j)) {
    stocker(i, j, c, 0);
    return;
  }
  // Overwrites the values but keeps the rank, so the cell stays at its position in the file and
  // the record count does not change. Mark 0 detaches it from any search.
  Case& k = place(i, j);
  k.dist = c.dist;
  k.b1 = c.b1;
  k.b2 = c.b2;
  k.marque = 0;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> TableChemin::dernier() const {
  // Goes backwards by row, then by column, which finds the greatest key. Padding at the end of a
  // row and rows without records are passed over.
  for (std::size_t i = lignes_.size(); i-- > 0;) {
    const Ligne& l = lignes_[i];
    for (std::size_t k = l.cases.size(); k-- > 0;)
      if (l.cases[k].ordre != 0)
        return std::pair{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(l.base + k)};
  }
  return std::nullopt;
}

void TableChemin::vider() {
  // Marks go on rising: a search that goes on after the table was emptied
  // must not meet its own mark on another interval's cells.
  lignes_.clear();
  lignes_.shrink_to_fit();
  doublons_.clear();
  nbEnregistrements_ = 0;
}

std::vector<TableChemin::Enregistrement> TableChemin::enOrdre() const {
  // Each rank lies either in a row or in the side list, so the two loops together fill every
  // element exactly once.
  std::vector<Enregistrement> out(nbEnregistrements_);
  for (std::size_t i = 0; i < lignes_.size(); ++i) {
    const Ligne& l = lignes_[i];
    for (std::size_t k = 0; k < l.cases.size(); ++k)
      if (l.cases[k].ordre != 0)
        out[l.cases[k].ordre - 1] = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(l.base + k),
                                     {l.cases[k].b1, l.cases[k].b2, l.cases[k].dist}};
  }
  for (const Doublon& d : doublons_) out[d.ordre - 1] = {d.i, d.j, d.cellule};
  return out;
}

void TableChemin::ecrire(store::Store& s) const {
  store::Index& index =
      s.hasIndex(indexChemin) ? s.openIndex(indexChemin) : s.createIndex(indexChemin, kLongueurCleChemin, kTailleNoeudChemin);
  // The records in the order stored; then the keys in key order (rows, then
  // columns), which the index takes fastest. A cell stored twice has its
  // first record's key entered first, so that a search finds that record.
  const std::vector<Enregistrement> ordre = enOrdre();
  std::vector<store::Ref> refs(ordre.size());
  for (std::size_t k = 0; k < ordre.size(); ++k) refs[k] = s.insertEnd("", ordre[k].c);
  std::vector<Doublon> doublons = doublons_;
  std::sort(doublons.begin(), doublons.end(), [](const Doublon& a, const Doublon& b) {
    return std::tie(a.i, a.j, a.ordre) < std::tie(b.i, b.j, b.ordre);
  });
  // One cursor is enough: the side list is sorted like the scan, and a duplicate's cell is always
  // filled, so the cursor never gets stuck.
  auto d = doublons.begin();
  for (std::size_t i = 0; i < lignes_.size(); ++i) {
    const Ligne& l = lignes_[i];
    for (std::size_t k = 0; k < l.cases.size(); ++k) {
      if (l.cases[k].ordre == 0) continue;
      const auto ii = static_cast<std::uint32_t>(i);
      const auto jj = static_cast<std::uint32_t>(l.base + k);
      const std::string cle = numinumj_Keyij(ii, jj);
      index.insert(cle, refs[l.cases[k].ordre - 1]);
      for (; d != doublons.end() && d->i == ii && d->j == jj; ++d) index.insert(cle, refs[d->ordre - 1]);
    }
  }
}

void TableChemin::ecrireFichier(store::StoreSystem& stores, const std::string& nom) const {
  // What ecrire() gives a store: the records in the order stored, and the
  // keys in key order, a cell's first record first.
  std::vector<cellchemin> cellules(nbEnregistrements_);
  for (const Ligne& l : lignes_)
    for (const Case& c : l.cases)
      if (c.ordre != 0) cellules[c.ordre - 1] = {c.b1, c.b2, c.dist};
  for (const Doublon& d : doublons_) cellules[d.ordre - 1] = d.cellule;
  std::vector<Doublon> doublons = doublons_;
  std::sort(doublons.begin(), doublons.end(), [](const Doublon& a, const Doublon& b) {
    return std::tie(a.i, a.j, a.ordre) < std::tie(b.i, b.j, b.ordre);
  });

  store::FileContent contenu;
  store::TermWriter w;
  contenu.forEachRecord = [&](const std::function<void(std::string_view)>& f) {
    for (const cellchemin& c : cellules) {
      // The buffer is reused, so the view handed to the callback holds only until the next record.
      w.bytes().clear();
      store::RecordCodec<cellchemin>::write(w, c);
      f(w.bytes());
    }
  };
  contenu.indexName = std::string(indexChemin);
  contenu.keyLength = kLongueurCleChemin;
  contenu.nodeSize = kTailleNoeudChemin;
  contenu.forEachEntry = [&](const std::function<void(std::string_view, std::size_t)>& f) {
    // The key of numinumj_Keyij, made in place.
    char cle[kLongueurCleChemin];
    // Eight digits padded with zeros make text order equal number order: 42 becomes 00000042. This
    // holds up to 99999999.
    auto chiffres = [](char* p, std::uint32_t n) {
      for (int k = 7; k >= 0; --k, n /= 10) p[k] = static_cast<char>('0' + n % 10);
    };
    // The cursor starts afresh inside the callback, so the entries can be listed more than once.
    auto d = doublons.begin();
    for (std::size_t i = 0; i < lignes_.size(); ++i) {
      const Ligne& l = lignes_[i];
      const auto ii = static_cast<std::uint32_t>(i);
      chiffres(cle, ii);
      for (std::size_t k = 0; k < l.cases.size(); ++k) {
        if (l.cases[k].ordre == 0) continue;
        const auto jj = static_cast<std::uint32_t>(l.base + k);
        chiffres(cle + 8, jj);
        const std::string_view vue(cle, sizeof cle);
        f(vue, l.cases[k].ordre - 1);
        for (; d != doublons.end() && d->i == ii && d->j == jj; ++d) f(vue, d->ordre - 1);
      }
    }
  };
  stores.writeFile(nom, contenu);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> lireCleChemin(std::string_view cle) {
  // Accepts exactly sixteen digits: 0000001200000345 gives (12, 345).
  if (cle.size() != 16) return std::nullopt;
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  auto lire = [](std::string_view t, std::uint32_t& v) {
    if (!std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
  };
  if (!lire(cle.substr(0, 8), i) || !lire(cle.substr(8), j)) return std::nullopt;
  return std::pair{i, j};
}

void TableChemin::charger(store::Store& s) {
  vider();
  if (!s.hasIndex(indexChemin)) return;
  store::Index& index = s.openIndex(indexChemin);
  // Which cell each record is under; with duplicate keys the index's order
  // of entries is kept, so a cell's first entry stays the one read back.
  std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> cellules;
  cellules.reserve(index.size());
  for (auto r = index.first(); r; r = index.next()) {
    auto cur = index.current();
    if (!cur) break;
    auto ij = lireCleChemin(cur->first);
    if (!ij) throw store::StoreError("cle de cellule invalide dans " + std::string(nomChemin) + " : " + cur->first);
    cellules.emplace(cur->second.id, *ij);
  }
  // This second pass follows the records, not the keys, so that stocker hands out ranks in file
  // order. Records without a key are skipped and take no rank.
  for (auto r = s.first(""); r; r = s.next(*r)) {
    auto it = cellules.find(r->id);
    if (it == cellules.end()) continue;
    stocker(it->second.first, it->second.second, s.read<cellchemin>(*r));
  }
}

bool ecrireChemin(EtatFondation& g, const TableChemin& table) {
  // Closes the selection before the file is written under its full name; false means that no such
  // name could be formed.
  db_ferme(g, selChemin);
  const std::optional<std::string> nom = nomComplet(g, nomChemin);
  if (!nom) return false;
  table.ecrireFichier(g.stores, *nom);
  return true;
}

bool chargerChemin(EtatFondation& g, TableChemin& table) {
  db_ferme(g, selChemin);
  // When the file cannot be opened, the table keeps its former content, since only charger empties
  // it.
  if (!ouvreInFile(g, nomChemin, selChemin)) return false;
  table.charger(g.stores.get(selChemin));
  db_ferme(g, selChemin);
  return true;
}

std::size_t TableChemin::octets() const {
  // Counts capacity rather than size, so padding and spare room are included.
  std::size_t n = sizeof(*this) + lignes_.capacity() * sizeof(Ligne) + doublons_.capacity() * sizeof(Doublon);
  for (const Ligne& l : lignes_) n += l.cases.capacity() * sizeof(Case);
  return n;
}

// ---------------------------------------------------------------------------

bool majcomptedist(EtatAlignement& etat, double d) {
  // Without a tally in the state, nothing is counted and the caller learns it from false.
  if (!etat.comptedist) return false;
  etat.comptedist->n += 1;
  etat.comptedist->somme = etat.comptedist->somme + d;
  return true;
}

void assertdecalageancrage2(EtatAlignement& etat, std::int32_t d, std::string_view status) {
  // A negative offset becomes 0, and status "preal" forces 0 whatever the offset: 5 stays 5 under
  // another status, -3 gives 0.
  etat.decalageancrage2 = status == "preal" ? 0u : static_cast<std::uint32_t>(std::max<std::int32_t>(d, 0));
}

}  // namespace brivel
