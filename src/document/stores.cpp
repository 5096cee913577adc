/*
 * Creates, reopens, fills, searches and checks the token and segment stores of a text, each a main
 * chain of records with three indexes. The token sentinel goes in first, on an empty chain, while
 * the segment sentinels wait for completerDbSegment, which needs the final totals. Indexes cut
 * long keys, so searches by text compare the full value in the record, and the defaut functions
 * compare cut keys when they match an index against its chain.
 */
#include "document/stores.h"

#include <cassert>
#include <unordered_map>

#include "foundation/keys.h"
#include "foundation/listetoken.h"

namespace brivel {

std::string nomDbToken(std::string_view suffixe) {
  std::string n = "_Token";
  n += suffixe;
  n += ".dat";
  return n;
}

std::string nomDbSegment(std::string_view suffixe) {
  std::string n = "_Segment";
  n += suffixe;
  n += ".dat";
  return n;
}

// The key field stays empty although initialiserDbToken indexes this record under kJointure;
// defautDbToken allows for that difference.
celltoken typeSentinelle() { return celltoken{std::string(kJointure), "", "", 0, {}}; }

namespace {

// A sentinel is an ordinary segment holding one token, so a walk of the chain reads it like the
// others.
cellsegment sentinelle(std::string id, std::uint32_t num, std::uint32_t total, std::string_view texte) {
  cellsegment s;
  s.id = std::move(id);
  s.num = num;
  s.cumulPos = total;
  s.tokens.push_back(Token{{"orth", texte}});
  return s;
}

store::Index& creeIndex(store::Store& s, const SpecIndex& ix) {
  return s.createIndex(ix.nom, ix.keyLength, ix.nodeSize);
}

// The entry under `key` for which fullMatch holds, among the entries sharing
// its cut key. A key shorter than the index's key length is stored whole, so
// its first hit is the one.
template <class F>
std::optional<store::Ref> chercheComplet(store::Index& ix, std::string_view key, F&& fullMatch) {
  std::optional<store::Ref> r = ix.search(key);
  // A key exactly as long as the limit needs the full comparison too: with a length of 4, "abcd"
  // and "abcde" are both stored under "abcd".
  if (!r || key.size() < static_cast<std::size_t>(ix.keyLength())) return r;
  std::string_view cut = key.substr(0, static_cast<std::size_t>(ix.keyLength()));
  // Entries with the same cut key follow one another, so the first different key ends the search.
  // The walk moves the index's own position, which fullMatch must therefore leave alone.
  while (r) {
    if (fullMatch(*r)) return r;
    r = ix.next();
    if (!r) break;
    auto cur = ix.current();
    if (!cur || cur->first != cut) break;
  }
  return std::nullopt;
}

}  // namespace

// The literal is cut after \xA9 because the "b" of "but" is a hexadecimal digit and would be read
// as part of the escape.
cellsegment sentinelleDebut() { return sentinelle("s0", 0, 0, "<D\xC3\xA9" "but de fichier>"); }

// Real segments are numbered 1 to n, so with n = 3 this one is "s4", number 4.
cellsegment sentinelleFin(std::uint32_t n, std::uint32_t total) {
  std::string id = std::to_string(n + 1);
  id.insert(id.begin(), 's');
  return sentinelle(std::move(id), n + 1, total, "<Fin de fichier>");
}

// Writing, searching and checking all take the number key from here, so they agree on its form.
std::string cleNumSegment(std::uint32_t num) { return num_key(num, 8); }

IndexToken initialiserDbToken(store::Store& s) {
  assert(s.chainSize("") == 0);
  // The result borrows the indexes by address and must not be used once the store is gone.
  IndexToken ix{&creeIndex(s, kIndexTokKey), &creeIndex(s, kIndexTokCode), &creeIndex(s, kIndexTokForme)};
  store::Ref r = s.insertFront("", typeSentinelle());
  // The sentinel enters the key index only, so neither the code index nor the form index leads to
  // it.
  ix.key->insert(kJointure, r);
  return ix;
}

IndexToken ouvrirIndexToken(store::Store& s) {
  return {&s.openIndex(kIndexTokKey.nom), &s.openIndex(kIndexTokCode.nom), &s.openIndex(kIndexTokForme.nom)};
}

IndexSegment initialiserDbSegment(store::Store& s) {
  return {&creeIndex(s, kIndexSegNum), &creeIndex(s, kIndexSegId), &creeIndex(s, kIndexSegPreal)};
}

IndexSegment ouvrirIndexSegment(store::Store& s) {
  return {&s.openIndex(kIndexSegNum.nom), &s.openIndex(kIndexSegId.nom), &s.openIndex(kIndexSegPreal.nom)};
}

// To be called once, after the last real segment: the end sentinel must close the chain, and a
// second call would add another pair. n leaves the sentinels out, so n = 3 makes a chain numbered
// 0 to 4.
void completerDbSegment(store::Store& s, const IndexSegment& ix, std::uint32_t n, std::uint32_t total) {
  auto entrer = [&](const cellsegment& seg, store::Ref r) {
    // One number key serves both the num and the preal index.
    std::string cle = cleNumSegment(seg.num);
    ix.num->insert(cle, r);
    ix.id->insert(seg.id, r);
    ix.preal->insert(cle, r);
  };
  cellsegment debut = sentinelleDebut();
  entrer(debut, s.insertFront("", debut));
  cellsegment fin = sentinelleFin(n, total);
  entrer(fin, s.insertEnd("", fin));
  s.insertEnd(kChaineNbSeg, n);
}

void ajouterNomDeFichier(store::Store& s, std::string_view nom, std::uint32_t premierSegment) {
  // The record is a list of strings, so the segment number is stored as decimal text.
  s.insertEnd(kChaineNomDeFichier, listechaine{std::string(nom), std::to_string(premierSegment)});
}

void ecrireComptesDbToken(store::Store& s, std::uint32_t nbTok, std::uint32_t nbOcc) {
  s.insertEnd(kChaineNbTok, nbTok);
  s.insertEnd(kChaineNbOcc, nbOcc);
}

std::optional<store::Ref> chercheType(const store::Store& s, store::Index& keyIndex, std::string_view key) {
  return chercheComplet(keyIndex, key, [&](store::Ref r) { return s.read<celltoken>(r).key == key; });
}

// When several types have the same form, the first one met in the index is returned.
std::optional<store::Ref> chercheTypeForme(const store::Store& s, store::Index& formIndex,
                                           std::string_view forme) {
  return chercheComplet(formIndex, forme, [&](store::Ref r) { return s.read<celltoken>(r).forme == forme; });
}

std::optional<store::Ref> chercheSegmentId(const store::Store& s, store::Index& idIndex, std::string_view id) {
  return chercheComplet(idIndex, id, [&](store::Ref r) { return s.read<cellsegment>(r).id == id; });
}

// No record is read to confirm the hit, so the number key must fit whole within the key length of
// the index.
std::optional<store::Ref> chercheSegmentNum(store::Index& numIndex, std::uint32_t num) {
  return numIndex.search(cleNumSegment(num));
}

namespace {

// The key an index holds for a value: the value cut to the key length.
std::string_view cleCoupee(std::string_view v, const store::Index& ix) {
  return v.substr(0, std::min(v.size(), static_cast<std::size_t>(ix.keyLength())));
}

// Whether the index leads from the key of each record of `cles` (reference
// to its key) to that record, once, and holds nothing else; the fault found
// otherwise.
std::optional<std::string> defautIndex(store::Index& ix, const std::unordered_map<std::uint64_t, std::string>& cles) {
  // Each entry must lead to a known record, under that record's cut key, and to one not yet seen.
  // vus thus holds distinct records of cles, and equal sizes at the end prove that none is left
  // out.
  std::unordered_map<std::uint64_t, bool> vus;
  for (auto r = ix.first(); r; r = ix.next()) {
    const auto cur = ix.current();
    if (!cur) break;
    const auto it = cles.find(cur->second.id);
    if (it == cles.end())
      return "l'index " + ix.name() + " mene de la cle \"" + cur->first + "\" a un enregistrement qui n'en est pas un";
    if (cleCoupee(it->second, ix) != cur->first)
      return "l'index " + ix.name() + " mene de la cle \"" + cur->first + "\" a l'enregistrement de cle \"" +
             std::string(cleCoupee(it->second, ix)) + "\"";
    // Looking up an unseen record adds it as false, which lets the test pass once; the next line
    // marks it.
    if (vus[cur->second.id]) return "l'index " + ix.name() + " mene deux fois a l'enregistrement de cle \"" + cur->first + "\"";
    vus[cur->second.id] = true;
  }
  if (vus.size() != cles.size())
    return "l'index " + ix.name() + " n'a pas d'entree pour " + std::to_string(cles.size() - vus.size()) +
           " enregistrement(s)";
  return std::nullopt;
}

}  // namespace

// Walks the chain once, expecting the numbers 0, 1, 2 and so on, which exposes gaps, repeats and
// wrong order, then checks the number and id indexes against what it collected. The preal index is
// not examined.
std::optional<std::string> defautDbSegment(store::Store& s) {
  for (const SpecIndex& index : {kIndexSegNum, kIndexSegId})
    if (!s.hasIndex(index.nom)) return "l'index " + std::string(index.nom) + " manque";
  std::unordered_map<std::uint64_t, std::string> nums, ids;
  std::uint32_t attendu = 0;
  for (auto r = s.first(""); r; r = s.next(*r)) {
    const cellsegment seg = s.read<cellsegment>(*r);
    if (seg.num != attendu)
      return "le segment " + std::to_string(attendu) + " de la chaine porte le numero " + std::to_string(seg.num);
    ++attendu;
    nums.emplace(r->id, cleNumSegment(seg.num));
    ids.emplace(r->id, seg.id);
  }
  const std::optional<store::Ref> nb = s.first(kChaineNbSeg);
  // attendu counts both sentinels, so five records call for a NbSeg of 3. Testing for less than 2
  // first keeps the unsigned subtraction from wrapping round.
  if (attendu < 2 || !nb || s.read<std::uint32_t>(*nb) != attendu - 2)
    return "le nombre de segments (NbSeg) n'est pas celui de la chaine";
  if (auto d = defautIndex(s.openIndex(kIndexSegNum.nom), nums)) return d;
  return defautIndex(s.openIndex(kIndexSegId.nom), ids);
}

std::optional<std::string> defautDbToken(store::Store& s) {
  if (!s.hasIndex(kIndexTokKey.nom)) return "l'index " + std::string(kIndexTokKey.nom) + " manque";
  std::unordered_map<std::uint64_t, std::string> cles;
  for (auto r = s.first(""); r; r = s.next(*r)) {
    const celltoken t = s.read<celltoken>(*r);
    // The sentinel is recognised by its empty key together with its form, and is expected under
    // kJointure; any other record is expected under its own key.
    cles.emplace(r->id, t.key.empty() && t.forme == kJointure ? std::string(kJointure) : t.key);
  }
  return defautIndex(s.openIndex(kIndexTokKey.nom), cles);
}

}  // namespace brivel
