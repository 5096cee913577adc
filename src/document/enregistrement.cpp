#include "document/enregistrement.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "document/formes.h"
#include "document/parametres_xml.h"
#include "foundation/codes.h"
#include "foundation/keys.h"
#include "foundation/listes.h"
#include "foundation/listetoken.h"
#include "foundation/log.h"
#include "foundation/unicode.h"

namespace brivel {

// The types of the document being read, kept in memory from their first
// occurrence on: an occurrence is then a hash lookup and an append, and each
// changed type is encoded once per ecrireTypesEnCours instead of once per
// occurrence.
struct TypesEnCours {
  struct Type {
    store::Ref ref;
    std::string forme, key, code;
    std::uint32_t nbOcc = 0;
    std::vector<std::uint32_t> occurrences;  // oldest first (reversed when written)
    bool modifie = false;
  };

  store::Store* store = nullptr;  // the token store these types belong to
  store::Index* keyIndex = nullptr;
  // Whether the store held, before these types were started, a type that an
  // occurrence may be of (a fresh store holds only its sentinel, which none
  // is): only then is the store searched for a key not found in memory.
  bool typesAnterieurs = true;
  std::vector<Type> types;
  std::unordered_map<std::uint64_t, std::uint32_t> parRef;
  std::vector<std::uint32_t> modifies;

  static std::uint64_t hacher(std::string_view key) { return std::hash<std::string_view>{}(key); }

  // The type of key, looked up in a flat table of the types' own keys: one
  // hash, and a comparison with the few types whose hash falls in the same
  // place.
  std::optional<std::uint32_t> chercher(std::string_view key, std::uint64_t h) const {
    if (table_.empty()) return std::nullopt;
    const auto marque = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t i = h & masque_;; i = (i + 1) & masque_) {
      const std::uint64_t c = table_[i];
      if (c == 0) return std::nullopt;
      if (static_cast<std::uint32_t>(c >> 32) == marque) {
        const auto t = static_cast<std::uint32_t>(c) - 1;
        if (types[t].key == key) return t;
      }
    }
  }

  // Asks for the place of key's hash, and for the type it likely names once
  // that place is at hand, to be fetched from memory ahead of the lookup:
  // the forms of a sentence are looked up together, their fetches overlapping.
  void prechargerPlace(std::uint64_t h) const {
    if (!table_.empty()) __builtin_prefetch(&table_[h & masque_]);
  }
  void prechargerType(std::uint64_t h) const {
    if (table_.empty()) return;
    const std::uint64_t c = table_[h & masque_];
    if (c != 0 && static_cast<std::uint32_t>(c >> 32) == static_cast<std::uint32_t>(h >> 32))
      __builtin_prefetch(&types[static_cast<std::uint32_t>(c) - 1]);
  }

  std::uint32_t ajouter(Type t, std::uint64_t h) {
    auto i = static_cast<std::uint32_t>(types.size());
    parRef.emplace(t.ref.id, i);
    types.push_back(std::move(t));
    if (2 * types.size() > table_.size()) agrandir();
    placer(h, i);
    return i;
  }

 private:
  // Each place: the high half of the key's hash and the type's number + 1; 0
  // is an empty place. Kept at most half full.
  std::vector<std::uint64_t> table_;
  std::size_t masque_ = 0;

  void placer(std::uint64_t h, std::uint32_t type) {
    std::size_t i = h & masque_;
    while (table_[i] != 0) i = (i + 1) & masque_;
    table_[i] = (h >> 32 << 32) | (std::uint64_t{type} + 1);
  }
  void agrandir() {
    const std::size_t taille = table_.empty() ? 1024 : 2 * table_.size();
    table_.assign(taille, 0);
    masque_ = taille - 1;
    for (std::uint32_t t = 0; t < types.size(); ++t) placer(hacher(types[t].key), t);
  }
};

namespace {

// A recorder called outside the reading of a document is a caller's bug: it
// stops the run rather than write a store on guesses.
void exiger(bool condition, const char* quoi) {
  if (!condition) throw std::logic_error(std::string("document recording: ") + quoi);
}

std::uint32_t& compteur(std::optional<std::uint32_t>& c) {
  exiger(c.has_value(), "a counter of the document being read is not set");
  return *c;
}

std::uint32_t longueurUTF8(std::string_view s) { return static_cast<std::uint32_t>(strUTF8_len(s)); }

bool estFormeBalise(std::string_view f) { return !f.empty() && f.front() == '<' && f.back() == '>'; }

// Whether the key index of a token store holds a type that an occurrence
// may be of: one whose full key, cut to the key length, is the key it is
// entered under. The sentinel (entered under " ¤ ", of empty key) is none.
// A large index is taken to hold some without a look.
bool typesAnterieurs(const store::Store& s, store::Index* ix) {
  if (!ix || ix->size() == 0) return false;
  if (ix->size() > 16) return true;
  const auto longueur = static_cast<std::size_t>(ix->keyLength());
  for (std::optional<store::Ref> r = ix->first(); r; r = ix->next()) {
    const auto cur = ix->current();
    if (!cur) break;
    const std::string key = s.read<celltoken>(*r).key;
    if (std::string_view(key).substr(0, std::min(key.size(), longueur)) == cur->first) return true;
  }
  return false;
}

// The in-memory types of the current token store, started afresh when the
// store changed (a new document).
TypesEnCours& typesDe(EtatEntree& etat, store::Store& s) {
  if (!etat.typesencours) etat.typesencours = std::make_shared<TypesEnCours>();
  TypesEnCours& t = *etat.typesencours;
  if (t.store != &s || t.keyIndex != etat.treetokkey) {
    exiger(t.modifies.empty(), "the types of the previous token store were never written");
    t = TypesEnCours{};
    t.store = &s;
    t.keyIndex = etat.treetokkey;
    t.typesAnterieurs = typesAnterieurs(s, etat.treetokkey);
  }
  return t;
}

celltoken versRecord(const TypesEnCours::Type& t) {
  celltoken c{t.forme, t.key, t.code, t.nbOcc, {}};
  c.occurrences.assign(t.occurrences.rbegin(), t.occurrences.rend());
  return c;
}

// The slot of the type of `key`: from memory, else from the store (a type
// recorded before these types were started), else a new type.
std::uint32_t typeDeCle(EtatFondation& g, EtatEntree& etat, TypesEnCours& types, std::string_view forme,
                        std::string_view key, std::uint64_t h) {
  if (std::optional<std::uint32_t> i = types.chercher(key, h)) return *i;
  store::Store& s = *types.store;
  exiger(etat.treetokkey && etat.treetokcode && etat.treetokforme, "the token store indexes are not set");
  store::Index& ix = *etat.treetokkey;
  // Every entry under the cut key is compared on its full key, so that long
  // words sharing their first key-length bytes stay apart (and a word " ¤ "
  // never lands on the sentinel, whose key is empty).
  std::string_view cut = key.substr(0, std::min(key.size(), static_cast<std::size_t>(ix.keyLength())));
  for (std::optional<store::Ref> r = types.typesAnterieurs ? ix.search(key) : std::nullopt; r; r = ix.next()) {
    auto cur = ix.current();
    if (!cur || cur->first != cut) break;
    celltoken c = s.read<celltoken>(*r);
    if (c.key != key) continue;
    TypesEnCours::Type t{*r, std::move(c.forme), std::move(c.key), std::move(c.code), c.nbOcc, {}, false};
    t.occurrences.assign(c.occurrences.rbegin(), c.occurrences.rend());
    return types.ajouter(std::move(t), h);
  }
  std::string code = codeCourant(etat.codeaaa).value_or(std::string());
  if (!code.empty()) (void)nextCode(g, etat.codeaaa);
  celltoken c{std::string(forme), std::string(key), code, 0, {}};
  store::Ref ref = s.insertFront("", c);
  ix.insert(key, ref);
  if (!code.empty()) etat.treetokcode->insert(code, ref);
  etat.treetokforme->insert(forme, ref);
  ++compteur(etat.nbtok);
  return types.ajouter(TypesEnCours::Type{ref, std::move(c.forme), std::move(c.key), std::move(code), 0, {}, false}, h);
}

void ajouterOccurrence(TypesEnCours& types, std::uint32_t i, std::string_view forme, std::uint32_t num) {
  TypesEnCours::Type& t = types.types[i];
  if (t.forme != forme) t.forme = forme;
  if (t.nbOcc < kMaxOccurrences) t.occurrences.push_back(num);
  ++t.nbOcc;
  if (!t.modifie) {
    t.modifie = true;
    types.modifies.push_back(i);
  }
}

// The index key into buf (kept between calls to spare allocations).
std::string_view cleDe(const listechaine& attributs, const Token& t, std::string& buf) {
  if (attributs.size() == 1) return tag_valeur(t, attributs.front());
  buf.clear();
  for (std::size_t i = 0; i < attributs.size(); ++i) {
    if (i) buf += ' ';
    buf += tag_valeur(t, attributs[i]);
  }
  return buf;
}

}  // namespace

// --- Tokens and their types ----------------------------------------------------

std::optional<TokensEtPos> listeforme_listetoken(EtatEntree& etat, const listechaine& formes, std::uint32_t pos0) {
  if (formes.size() % 2 != 0) return std::nullopt;
  TokensEtPos r{{}, pos0};
  r.tokens.reserve(formes.size() / 2);
  for (std::size_t i = 0; i < formes.size(); i += 2) {
    const std::string& esp = formes[i];
    const std::string& f = formes[i + 1];
    Token t;
    if (estFormeBalise(f)) {
      t.append("tag", f);
    } else {
      if (!incnbocc(etat)) return std::nullopt;
      t.append("orth", f);
      t.append("id", calcidtok(etat, ""));
      r.pos += longueurUTF8(f);
    }
    t.append("esp", esp);
    r.tokens.push_back(std::move(t));
  }
  return r;
}

bool estBalise(const Token& t) { return estTokenBalise(t); }

std::string tok_tokkey(const listechaine& attributs, const Token& t) {
  std::string buf;
  return std::string(cleDe(attributs, t, buf));
}

void inserermarquepreal(EtatEntree& etat, std::string_view forme) {
  if (!etat.listebalisepreal || etat.listebalisepreal->empty()) return;
  if (forme.size() < 4 || forme.front() != '<') return;  // no tag "<n/>" is shorter
  if (membreLC(minusculesAscii(forme), *etat.listebalisepreal)) etat.marquepreal = true;
}

store::Ref token_ref(EtatFondation& g, EtatEntree& etat, std::string_view forme, std::string_view key) {
  TypesEnCours& types = typesDe(etat, g.stores.get(kDbToken));
  return types.types[typeDeCle(g, etat, types, forme, key, TypesEnCours::hacher(key))].ref;
}

listeref majdbtoken(EtatFondation& g, EtatEntree& etat, const listetoken& tokens, std::uint32_t num) {
  listeref refs;
  if (etat.notoken) return refs;
  refs.reserve(tokens.size());
  TypesEnCours* types = nullptr;
  static const listechaine aucunAttribut;
  const listechaine& attributs = etat.listetagcleindex2 ? *etat.listetagcleindex2 : aucunAttribut;
  // The command line's index key is the form itself.
  const bool cleEstForme = attributs.size() == 1 && attributs.front() == "orth";
  if (cleEstForme) {
    // A few dozen forms at a time: a sentence's worth, and no more however
    // long the sentence.
    constexpr std::size_t kAvance = 32;
    std::array<std::pair<std::string_view, std::uint64_t>, kAvance> formes;
    for (auto t = tokens.begin(); t != tokens.end();) {
      std::size_t n = 0;
      for (; t != tokens.end() && n < kAvance; ++t) {
        if (estBalise(*t)) continue;
        if (!types) types = &typesDe(etat, g.stores.get(kDbToken));
        const std::string_view forme = tag_valeur(*t, "orth");
        const std::uint64_t h = TypesEnCours::hacher(forme);
        types->prechargerPlace(h);
        formes[n++] = {forme, h};
      }
      for (std::size_t k = 0; k < n; ++k) types->prechargerType(formes[k].second);
      for (std::size_t k = 0; k < n; ++k) {
        const auto [forme, h] = formes[k];
        inserermarquepreal(etat, forme);
        std::uint32_t i = typeDeCle(g, etat, *types, forme, forme, h);
        ajouterOccurrence(*types, i, forme, num);
        refs.push_back(types->types[i].ref);
      }
    }
    return refs;
  }
  std::string buf;
  for (const Token& t : tokens) {
    if (estBalise(t)) continue;
    if (!types) types = &typesDe(etat, g.stores.get(kDbToken));
    std::string_view forme = tag_valeur(t, "orth");
    std::string_view key = cleDe(attributs, t, buf);
    inserermarquepreal(etat, forme);
    std::uint32_t i = typeDeCle(g, etat, *types, forme, key, TypesEnCours::hacher(key));
    ajouterOccurrence(*types, i, forme, num);
    refs.push_back(types->types[i].ref);
  }
  return refs;
}

void ecrireTypesEnCours(EtatFondation& g, EtatEntree& etat) {
  if (!etat.typesencours) return;
  TypesEnCours& types = *etat.typesencours;
  if (types.modifies.empty()) return;
  store::Store& s = g.stores.get(kDbToken);
  exiger(&s == types.store, "the token store changed while its types were being recorded");
  for (std::uint32_t i : types.modifies) {
    TypesEnCours::Type& t = types.types[i];
    s.replace(t.ref, versRecord(t));
    t.modifie = false;
  }
  types.modifies.clear();
}

void completerDbToken(EtatFondation& g, EtatEntree& etat, std::uint32_t nbTok, std::uint32_t nbOcc) {
  ecrireTypesEnCours(g, etat);
  ecrireComptesDbToken(g.stores.get(kDbToken), nbTok, nbOcc);
  // The store is complete: its types are no longer kept (a later document's
  // store may even be allocated where this one was).
  etat.typesencours.reset();
}

std::optional<celltoken> typeEnCours(const EtatEntree& etat, store::Ref ref) {
  if (!etat.typesencours) return std::nullopt;
  const TypesEnCours& types = *etat.typesencours;
  auto it = types.parRef.find(ref.id);
  if (it == types.parRef.end()) return std::nullopt;
  return versRecord(types.types[it->second]);
}

// --- Segments ------------------------------------------------------------------

namespace {

// A sentence cut from text: Length counts its spacings and forms, which are
// let go once its tokens hold them, before its record is written (a whole
// text on one line would otherwise be in memory once more while it is).
void enregistrerPhrase(EtatFondation& g, EtatEntree& etat, std::string id, listechaine& phrase) {
  std::uint32_t num = ++compteur(etat.nbseg);
  auto length = static_cast<std::uint32_t>(phrase.size());
  std::optional<TokensEtPos> tp = listeforme_listetoken(etat, phrase, 0);
  listechaine().swap(phrase);
  exiger(tp.has_value(), "a sentence is an even list of spacings and forms, read with the occurrence counter set");
  listeref refs = majdbtoken(g, etat, tp->tokens, num);
  majdbsegment(g, etat, num, std::move(id), std::move(tp->tokens), tp->pos, length, std::move(refs), {});
}

void enregistrerTokens(EtatFondation& g, EtatEntree& etat, std::string id, listetoken tokens,
                       const listedepend& deps) {
  std::uint32_t num = ++compteur(etat.nbseg);
  NbTokNbCar n = listetoken_nbtoknbcar(tokens);
  listeref refs = majdbtoken(g, etat, tokens, num);
  majdbsegment(g, etat, num, std::move(id), std::move(tokens), n.nbCar, n.nbTok, std::move(refs), deps);
}

std::string idPiece(std::string_view idBase, std::uint32_t k) {
  std::string id(idBase);
  id += '-';
  id += std::to_string(k);
  return id;
}

bool estSeparateur(const EtatEntree& etat, const Token& t) {
  return detail::regles(etat).separateur(tag_valeur(t, "orth"));
}

}  // namespace

void enregistrerlisteseg(EtatFondation& g, EtatEntree& etat, std::vector<listechaine> phrases) {
  for (listechaine& phrase : phrases) {
    if (phrase.empty()) continue;
    ++compteur(etat.nbs);
    enregistrerPhrase(g, etat, calcidseg(etat, ""), phrase);
  }
}

void enregistrerlistetoken(EtatFondation& g, EtatEntree& etat, listetoken tokens, std::string_view texte,
                           std::string_view id, const listedepend& deps) {
  if (tokens.empty() && deps.empty() && etat.segmentationinterne) {
    enregistrerlisteseginterne(g, etat, id, 1, bloc_listeSegment(etat, texte));
  } else if (tokens.empty()) {
    std::uint32_t num = ++compteur(etat.nbseg);
    listechaine formes = chaine_listeforme(etat, texte);
    auto n = static_cast<std::uint32_t>(formes.size() / 2);
    std::optional<TokensEtPos> tp = listeforme_listetoken(etat, formes, 0);
    exiger(tp.has_value(), "the occurrence counter is not set");
    listeref refs = majdbtoken(g, etat, tp->tokens, num);
    majdbsegment(g, etat, num, std::string(id), std::move(tp->tokens), tp->pos, n, std::move(refs), deps);
  } else if (deps.empty() && etat.segmentationinterne) {
    enregistrerlistelistetoken(g, etat, id, 1, listetoken_listelistetoken(etat, tokens));
  } else {
    enregistrerTokens(g, etat, std::string(id), std::move(tokens), deps);
  }
}

void enregistrerlisteseginterne(EtatFondation& g, EtatEntree& etat, std::string_view idBase, std::uint32_t premier,
                                std::vector<listechaine> phrases) {
  std::uint32_t k = premier;
  for (listechaine& phrase : phrases) {
    if (phrase.empty()) continue;
    enregistrerPhrase(g, etat, idPiece(idBase, k), phrase);
    ++k;
  }
}

void enregistrerlistelistetoken(EtatFondation& g, EtatEntree& etat, std::string_view idBase, std::uint32_t premier,
                                const std::vector<listetoken>& pieces) {
  std::uint32_t k = premier;
  for (const listetoken& piece : pieces) {
    enregistrerTokens(g, etat, idPiece(idBase, k), piece, {});
    ++k;
  }
}

std::pair<listetoken, listetoken> frontliste(const EtatEntree& etat, const listetoken& tokens) {
  auto fin = std::find_if(tokens.begin(), tokens.end(), [&](const Token& t) { return estSeparateur(etat, t); });
  if (fin != tokens.end()) ++fin;
  return {listetoken(tokens.begin(), fin), listetoken(fin, tokens.end())};
}

std::vector<listetoken> listetoken_listelistetoken(const EtatEntree& etat, const listetoken& tokens) {
  std::vector<listetoken> pieces;
  listetoken piece;
  for (const Token& t : tokens) {
    piece.push_back(t);
    if (estSeparateur(etat, t)) pieces.push_back(std::exchange(piece, {}));
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

NbTokNbCar listetoken_nbtoknbcar(const listetoken& tokens) {
  NbTokNbCar n;
  n.nbTok = static_cast<std::uint32_t>(tokens.size());
  for (const Token& t : tokens) n.nbCar += longueurUTF8(tag_valeur(t, "orth"));
  return n;
}

namespace {

// What keeps an id from standing for one segment in a cesAlign link, whose
// sides are ids joined by blanks and cut at ";": nothing when it can.
std::optional<std::string_view> defautId(std::string_view id) {
  for (std::size_t i = 0; i < id.size(); ++i) {
    const auto c = static_cast<unsigned char>(id[i]);
    if (c == ';') return "un point-virgule";
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return "un blanc";
    if (c < 0x20 || c == 0x7F) return "un caractere de controle";
    // U+00A0 separates ids as a blank does; U+0080..U+009F are controls.
    if (c == 0xC2 && i + 1 < id.size()) {
      const auto d = static_cast<unsigned char>(id[i + 1]);
      if (d == 0xA0) return "un blanc";
      if (d >= 0x80 && d <= 0x9F) return "un caractere de controle";
    }
  }
  return std::nullopt;
}

// The id as the log shows it on one line: control characters as \xHH.
std::string idLisible(std::string_view id) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : id) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// An id that an alignment of the text could not give back unambiguously
// refuses the text it is read from (the first such id is told).
void verifierId(EtatFondation& g, EtatEntree& etat, std::uint32_t num, const std::string& id) {
  if (etat.idrefuse) return;
  std::string raison;
  if (std::optional<std::string_view> d = defautId(id)) {
    raison = "l'identifiant \"" + idLisible(id) + "\" du segment " + std::to_string(num) + " contient " +
             std::string(*d) + ", qu'un alignement cesAlign ne peut pas ecrire sans ambiguite";
  } else if (std::optional<store::Ref> autre = chercheSegmentId(g.stores.get(kDbSegment), *etat.treesegid, id)) {
    raison = "l'identifiant \"" + idLisible(id) + "\" est celui de deux segments (" +
             std::to_string(g.stores.get(kDbSegment).read<cellsegment>(*autre).num) + " et " + std::to_string(num) +
             ")";
  } else {
    return;
  }
  writeLog(g, "Lecture impossible : le fichier " + etat.fichier.value_or("") + " : " + raison + " ; texte refuse.");
  etat.idrefuse = true;
}

}  // namespace

void majdbsegment(EtatFondation& g, EtatEntree& etat, std::uint32_t num, std::string id, listetoken tokens,
                  std::uint32_t nbCar, std::uint32_t length, listeref tokenRefs, listedepend deps) {
  exiger(etat.treesegnum && etat.treesegid, "the segment store indexes are not set");
  verifierId(g, etat, num, id);
  compteur(etat.nbcar) += nbCar;
  std::optional<std::uint32_t> pos = nbcarounbocc(etat);
  exiger(pos.has_value(), "the running length of the document is not set");
  std::string cle = cleNumSegment(num);
  store::Ref r = g.stores.get(kDbSegment)
                     .insertEnd("", cellsegment{id, num, *pos, std::move(tokens), nbCar, length,
                                                std::move(tokenRefs), std::move(deps)});
  etat.treesegnum->insert(cle, r);
  etat.treesegid->insert(id, r);
  // A segment-only store has no pre-alignment index: the mark is used up all
  // the same, so that it never drifts to a later segment.
  if (etat.marquepreal) {
    etat.marquepreal = false;
    if (etat.treesegpreal) etat.treesegpreal->insert(cle, r);
  }
}

std::optional<std::uint32_t> nbcarounbocc(const EtatEntree& etat) {
  return etat.longueurencar == 1 ? etat.nbcar : etat.nbocc;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> nbcarounbocc12(const Textes& textes, const EtatEntree& etat) {
  const auto& a = etat.longueurencar == 1 ? textes[0].nbcar : etat.nbocc1;
  const auto& b = etat.longueurencar == 1 ? textes[1].nbcar : etat.nbocc2;
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

}  // namespace brivel
