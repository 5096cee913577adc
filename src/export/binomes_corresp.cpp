// Records of the formats that list lexical correspondences, and the lookup
// of a link's correspondences in the correspondence store.
//
// The records read the four values they need of each token (id, form,
// lemma, tag) as views into the segment records, without building the
// tokens: the public helpers over token lists take the same path.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <span>

#include "document/cotes.h"
#include "document/stores.h"
#include "export/binomes.h"
#include "export/correspondances.h"
#include "export/ecriture.h"
#include "export/formats.h"
#include "foundation/cellindco.h"
#include "foundation/listetoken.h"
#include "foundation/listetoken.h"
#include "foundation/log.h"
#include "foundation/tools.h"

namespace brivel {

namespace {

// The leading blank is part of the text: the id is put directly in front of it, so a missing id
// x12 shows as "x12 -> Forme non trouvee".
constexpr std::string_view kNonTrouve = " -> Forme non trouvee";
constexpr std::string_view kItemManquant = "???";
constexpr std::string_view kLigneManquante = "????";

// The values of one token, as tag_valeur gives them ("" when missing).
struct TokenVu {
  // The views own nothing. The token list, id list or segment record they were taken from must
  // outlive them.
  std::string_view id, orth, base, ctag;
};
using Vus = std::span<const TokenVu>;

TokenVu vuDe(const Token& t) {
  return {tag_valeur(t, "id"), tag_valeur(t, "orth"), tag_valeur(t, "base"), tag_valeur(t, "ctag")};
}
std::vector<TokenVu> vusDe(const listetoken& tokens) {
  std::vector<TokenVu> v;
  v.reserve(tokens.size());
  for (const Token& t : tokens) v.push_back(vuDe(t));
  return v;
}
// Forms are matched to ids by position. When orths is the shorter list, the ids past its end keep
// an empty form instead of failing.
std::vector<TokenVu> vusDe(const listechaine& ids, const listechaine* orths = nullptr) {
  std::vector<TokenVu> v(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    v[i].id = ids[i];
    if (orths && i < orths->size()) v[i].orth = (*orths)[i];
  }
  return v;
}

// A linear scan in link order, so of two tokens with the same id the earlier one is found. The
// pointer leads into the caller's vector and is valid only while that vector stays unchanged.
const TokenVu* tokenDeId(Vus tokens, std::string_view id) {
  for (const TokenVu& t : tokens)
    if (t.id == id) return &t;
  return nullptr;
}

// Whether every id of the correspondence stands among the link's tokens.
bool dansLeLien(const cellindco& c, Vus t1, Vus t2) {
  for (const auto& id : c.ids1)
    if (!tokenDeId(t1, id)) return false;
  for (const auto& id : c.ids2)
    if (!tokenDeId(t2, id)) return false;
  return true;
}

// Turns a store error into an empty result, so that one unreadable record costs a placeholder or a
// step to the next entry and not the whole export. Other exceptions pass through.
std::optional<cellindco> lireCorresp(const store::Store& s, store::Ref r) {
  try {
    return s.read<cellindco>(r);
  } catch (const store::StoreError&) {
    return std::nullopt;
  }
}

// The store is asked for only when open. On null, chercherCorresp finds nothing, while items and
// lignes still give one placeholder per reference.
const store::Store* storeCorresp(EtatFondation& g) {
  return g.stores.isOpen(kDbCorresp) ? &g.stores.get(kDbCorresp) : nullptr;
}

// The correspondence of one id: among the entries of its key, the first
// whose ids all stand in the link, else the first entry.
std::optional<store::Ref> correspDeId(const store::Store& s, store::Index& index, std::string_view id, Vus t1,
                                      Vus t2) {
  // The search also places the index's cursor, from which next() goes on below. Nothing else may
  // move this index before the loop ends.
  const std::optional<store::Ref> premier = index.search(id);
  if (!premier) return std::nullopt;
  // Stored keys are cut to the key length, so the id must be cut alike before comparing. With a
  // length of 8, "abcdefghij" is compared as "abcdefgh", and longer ids sharing those eight
  // characters fall into the same run of entries; the test against the link's tokens tells them
  // apart.
  const std::string_view cle = id.substr(0, static_cast<std::size_t>(index.keyLength()));
  for (std::optional<store::Ref> r = premier; r;) {
    // A record that cannot be read is passed over here, yet it can still be returned as the first
    // entry when no other one fits.
    if (auto c = lireCorresp(s, *r); c && dansLeLien(*c, t1, t2)) return r;
    r = index.next();
    if (!r) break;
    auto cur = index.current();
    // The cursor has left the entries of this key. Without this stop the loop would go on through
    // the rest of the index and could take the correspondence of another id.
    if (!cur || cur->first != cle) break;
  }
  // The fallback may name ids outside the link; items and lignes then write their placeholder for
  // it.
  return premier;
}

// The lookup of both sides; `connue` tells whether an id may be in the index.
template <class Connue>
listeref chercherCorresp(EtatFondation& g, const EtatExport& etat, Vus t1, Vus t2, Connue connue) {
  listeref refs;
  const store::Store* s = storeCorresp(g);
  // Both indexes and the store are needed together: with one index missing, the other side is not
  // looked up either.
  if (!etat.treeco1 || !etat.treeco2 || !s) return refs;
  for (int k = 1; k <= 2; ++k) {
    store::Index& index = *(k == 1 ? etat.treeco1 : etat.treeco2);
    for (const TokenVu& t : k == 1 ? t1 : t2) {
      // A token without an id (markup, a reader that gives none) names no
      // correspondence of its own.
      if (t.id.empty() || !connue(k, t.id)) continue;
      auto r = correspDeId(*s, index, t.id, t1, t2);
      // A correspondence joining a1 and b1 can be reached from a1 and again from b1. The search
      // through refs lists it once and keeps the order of first discovery, which is the order of
      // the output.
      if (r && std::find(refs.begin(), refs.end(), *r) == refs.end()) refs.push_back(*r);
    }
  }
  return refs;
}

const TokenVu* tokenOuMessage(EtatFondation& g, Vus tokens, std::string_view id) {
  const TokenVu* t = tokenDeId(tokens, id);
  if (!t) g.io.screen().line(std::string(id) + std::string(kNonTrouve));
  return t;
}

// An empty id list gives an empty string, which counts as success. The first missing id ends the
// loop, so the ids after it produce no message.
std::optional<std::string> formes(EtatFondation& g, Vus tokens, const listechaine& ids, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const TokenVu* t = tokenOuMessage(g, tokens, ids[i]);
    if (!t) return std::nullopt;
    if (i) out += sep;
    out += t->orth;
  }
  return out;
}

listechaine items(EtatFondation& g, Vus t1, Vus t2, const listeref& refs, std::string_view sepDans,
                  std::string_view sepEntre) {
  listechaine out;
  const store::Store* s = storeCorresp(g);
  for (store::Ref r : refs) {
    std::optional<cellindco> c = s ? lireCorresp(*s, r) : std::nullopt;
    std::optional<std::string> f1, f2;
    if (c) f1 = formes(g, t1, c->ids1, sepDans);
    // Text 2 is looked at only once text 1 has succeeded, so a failing correspondence shows at
    // most one message. With the separators " " and ", ", the forms "pomme", "verte" and "apple"
    // give "pomme verte, apple".
    if (f1) f2 = formes(g, t2, c->ids2, sepDans);
    out.push_back(f2 ? *f1 + std::string(sepEntre) + *f2 : std::string(kItemManquant));
  }
  return out;
}

// Names are compared without regard to case. An unknown name gives an empty value, which is why
// listecorrespref_listecorresptags sends other attributes down its own path.
std::string_view valeur(const TokenVu& t, std::string_view attribut) {
  if (egalSansCasse(attribut, "id")) return t.id;
  if (egalSansCasse(attribut, "orth")) return t.orth;
  if (egalSansCasse(attribut, "base")) return t.base;
  if (egalSansCasse(attribut, "ctag")) return t.ctag;
  return {};
}

// With the attributes orth and ctag, a token chat of tag N gives "chat#N ", the closing blank
// included. The layout must stay that of listetoken_listeconcattags, since the public helper uses
// one or the other depending on the attributes.
void ajouteTags(std::string& out, const std::vector<const TokenVu*>& tokens, const listechaine& attributs) {
  for (const TokenVu* t : tokens) {
    for (std::size_t i = 0; i < attributs.size(); ++i) {
      if (i) out += '#';
      out += valeur(*t, attributs[i]);
    }
    out += ' ';
  }
}

listechaine lignes(EtatFondation& g, Vus t1, Vus t2, const listechaine& attributs, const listeref& refs) {
  listechaine out;
  const store::Store* s = storeCorresp(g);
  std::vector<const TokenVu*> cote[2];
  for (store::Ref r : refs) {
    std::optional<cellindco> c = s ? lireCorresp(*s, r) : std::nullopt;
    bool ok = c.has_value();
    // The two vectors are reused from one correspondence to the next, and one that failed halfway
    // leaves tokens behind, so both are emptied first.
    for (int k = 0; k < 2; ++k) cote[k].clear();
    // Testing ok first keeps an absent record from being dereferenced. It also ends the outer loop
    // after a missing id, since the break below leaves just the inner one.
    for (int k = 0; ok && k < 2; ++k)
      for (const auto& id : k == 0 ? c->ids1 : c->ids2) {
        const TokenVu* t = tokenOuMessage(g, k == 0 ? t1 : t2, id);
        if (!t) {
          ok = false;
          break;
        }
        cote[k].push_back(t);
      }
    if (!ok) {
      // A placeholder line is still a line, so the result keeps one entry per reference, in the
      // same order.
      out.emplace_back(kLigneManquante);
      continue;
    }
    std::string l;
    ajouteTags(l, cote[0], attributs);
    l += '\t';
    ajouteTags(l, cote[1], attributs);
    l += '\t';
    l += texteScore(c->poids);
    out.push_back(std::move(l));
  }
  return out;
}

// --- A link side read straight from its segment records ---------------------------------

using CodecSegment = store::RecordCodec<cellsegment>;

// The tokens of a side, its ids and its text, as the token-list helpers
// give them; views into the segment records. Fails on a missing segment.
struct CoteLue {
  // These views point into the encoded segment records, so the segment store must stay open and
  // unchanged while they are used. The two strings below are copies.
  std::vector<TokenVu> tokens;
  std::string ids;
  std::string texte;
};

// On failure the segments already read remain in out, so the caller must discard it. An empty side
// succeeds with nothing in it.
bool lireCote(const store::Store& seg, store::Index& num, const listeentier& cote, bool avecTexte, CoteLue& out) {
  out.tokens.clear();
  out.ids.clear();
  out.texte.clear();
  for (std::size_t i = 0; i < cote.size(); ++i) {
    const std::optional<store::Ref> ref = chercheSegmentNum(num, cote[i]);
    if (!ref) return false;
    store::TermReader r(seg.encoded(*ref));
    // From here the record is decoded by hand, strictly in the order of its fields: id, the two
    // numbers, then the token list. Values that are not wanted must still be read to move the
    // reader on, and a change to the layout of cellsegment must be followed here.
    r.beginCompound(CodecSegment::name, CodecSegment::arity);
    if (i) {
      out.ids += ' ';
      if (avecTexte) out.texte += kJointure;
    }
    out.ids += r.strView();
    (void)r.u32();  // Num
    (void)r.u32();  // CumulPos
    TexteDeTokens texte(out.texte, false);
    for (std::uint32_t n = r.beginList(); n > 0; --n) {
      TokenVu t;
      // A token without an "esp" attribute gets one blank as its spacing.
      std::string_view esp = " ";
      // The first occurrence of an attribute wins. A flag is kept, and not a test for an empty
      // value, because an attribute may be present and empty and must still hide a later
      // duplicate.
      bool vu[5] = {false, false, false, false, false};
      bool premier = true, balise = false;
      for (std::uint32_t items = r.beginList(); items > 0; --items) {
        std::uint32_t a = r.beginList();
        if (a != 2) {
          // An item that is not a name and value pair is read through to its end, or the next item
          // would start in the middle of this one. It still counts as the first item, so a "tag"
          // pair after it does not make the token markup.
          for (; a > 0; --a) (void)r.strView();
          premier = false;
          continue;
        }
        const std::string_view attr = r.strView();
        const std::string_view v = r.strView();
        // Markup is recognised by the first item alone, and with exact case, unlike the attribute
        // names below.
        if (premier) balise = attr == "tag";
        premier = false;
        // This array, the names below and the flags in vu share one index, so an attribute added
        // to one must be added to the others at the same place.
        std::string_view* champs[5] = {&t.id, &t.orth, &t.base, &t.ctag, &esp};
        static constexpr std::string_view noms[5] = {"id", "orth", "base", "ctag", "esp"};
        for (int c = 0; c < 5; ++c)
          if (!vu[c] && egalSansCasse(attr, noms[c])) {
            *champs[c] = v;
            vu[c] = true;
            break;
          }
      }
      if (avecTexte) {
        if (balise)
          texte.balise(esp);
        else
          texte.forme(esp, t.orth);
      }
      // Markup tokens are kept too, often with an empty id; the lookup skips those without one.
      out.tokens.push_back(t);
    }
  }
  return true;
}

}  // namespace

listeref chercherListeCorresp(EtatFondation& g, const EtatExport& etat, const listechaine& tids1,
                              const listechaine& tids2) {
  const auto t1 = vusDe(tids1), t2 = vusDe(tids2);
  // No filter is built for a single link, as reading both indexes would cost more than it saves:
  // each id that is not empty is searched.
  return chercherCorresp(g, etat, t1, t2, [](int, std::string_view) { return true; });
}

namespace {

// Block and bits of a key in a filter of `blocs` 512-bit blocks.
struct Bits {
  // Word numbers count from the start of the whole filter, not of the block.
  std::size_t mot[3];
  std::uint64_t masque[3];
};
// The number of blocks must be a power of two, since the block is picked by masking. Filling and
// testing must pass the same cut key and the same number of blocks, or known ids would be missed.
Bits bitsDe(std::string_view cle, std::size_t blocs) {
  const std::uint64_t h = std::hash<std::string_view>{}(cle);
  // The block comes from bit 40 of the hash upwards and the three positions from its lowest 27
  // bits, so the two choices share no bits.
  const std::size_t bloc = static_cast<std::size_t>(h >> 40) & (blocs - 1);
  Bits b;
  for (int i = 0; i < 3; ++i) {
    const unsigned bit = static_cast<unsigned>(h >> (9 * i)) & 511u;
    // A block is eight 64-bit words. Bit 200 of block 3 is in word 3 * 8 + 200 / 64 = 27, at bit
    // 200 % 64 = 8.
    b.mot[i] = bloc * 8 + bit / 64;
    b.masque[i] = std::uint64_t{1} << (bit % 64);
  }
  return b;
}

}  // namespace

// Reading the keys moves the cursor of both indexes, so this must not run in the middle of a walk
// over them. Keys added afterwards are not in the filter and would be taken for absent.
RechercheCorresp::RechercheCorresp(EtatFondation& g, const EtatExport& etat) : g_(g), etat_(etat) {
  for (int k = 1; k <= 2; ++k) {
    store::Index* index = k == 1 ? etat.treeco1 : etat.treeco2;
    if (!index) continue;
    longueurs_[k - 1] = static_cast<std::size_t>(index->keyLength());
    std::vector<std::string> cles;
    for (auto r = index->first(); r; r = index->next())
      if (auto cur = index->current()) cles.push_back(std::move(cur->first));
    // About sixteen bits a key: one id in a few hundred passes the filter
    // without being a key, and costs a search.
    std::size_t blocs = 1;
    while (blocs * 512 < cles.size() * 16) blocs *= 2;
    // For 1000 keys, 16000 bits are wanted, so the doubling stops at 32 blocks (16384 bits), or
    // 256 words. An index without keys still gets one block of zeros, which refuses every id.
    auto& f = filtres_[k - 1];
    f.assign(blocs * 8, 0);
    for (const auto& c : cles) {
      const Bits b = bitsDe(c, blocs);
      for (int i = 0; i < 3; ++i) f[b.mot[i]] |= b.masque[i];
    }
  }
}

bool RechercheCorresp::connue(int k, std::string_view id) const {
  const auto& f = filtres_[k - 1];
  // No index was there to read. Going on would give bitsDe zero blocks, and its mask would then
  // pick a word far outside the vector.
  if (f.empty()) return false;
  // Keys are cut to the index's length.
  const Bits b = bitsDe(id.substr(0, longueurs_[k - 1]), f.size() / 8);
  // One missing bit proves the key absent, as filling sets all three. Three bits found may come
  // from other keys, so the search must still decide.
  for (int i = 0; i < 3; ++i)
    if (!(f[b.mot[i]] & b.masque[i])) return false;
  return true;
}

listeref RechercheCorresp::chercher(const listechaine& tids1, const listechaine& tids2) {
  const auto t1 = vusDe(tids1), t2 = vusDe(tids2);
  return chercherCorresp(g_, etat_, t1, t2, [&](int k, std::string_view id) { return connue(k, id); });
}

std::optional<std::string> chercherid_form(EtatFondation& g, const listechaine& tids, const listechaine& orths,
                                           std::string_view id) {
  const auto t = vusDe(tids, &orths);
  const TokenVu* v = tokenOuMessage(g, t, id);
  if (!v) return std::nullopt;
  return std::string(v->orth);
}

std::optional<std::string> listeId_listeForme(EtatFondation& g, const listechaine& tids, const listechaine& orths,
                                              const listechaine& ids, std::string_view sep) {
  // The temporary vector of views lasts until the call returns, and the result is a string of its
  // own, so no view is left behind.
  return formes(g, vusDe(tids, &orths), ids, sep);
}

listechaine listeCorrespRef_listeCorrespForme(EtatFondation& g, const listechaine& tids1, const listechaine& orths1,
                                              const listechaine& tids2, const listechaine& orths2,
                                              const listeref& refs, std::string_view sepDans,
                                              std::string_view sepEntre) {
  return items(g, vusDe(tids1, &orths1), vusDe(tids2, &orths2), refs, sepDans, sepEntre);
}

std::optional<Token> chercherid_token(EtatFondation& g, const listetoken& tokens, std::string_view id) {
  for (const Token& t : tokens)
    if (tag_valeur(t, "id") == id) return t;
  g.io.screen().line(std::string(id) + std::string(kNonTrouve));
  return std::nullopt;
}

std::string listetoken_listeconcattags(const listetoken& tokens, const listechaine& attributs) {
  std::string out;
  for (const Token& t : tokens) {
    for (std::size_t i = 0; i < attributs.size(); ++i) {
      if (i) out += '#';
      out += tag_valeur(t, attributs[i]);
    }
    out += ' ';
  }
  return out;
}

listechaine listecorrespref_listecorresptags(EtatFondation& g, const listetoken& tokens1, const listetoken& tokens2,
                                             const listechaine& attributs, const listeref& refs) {
  // The attributes other than the four a record uses are read token by token.
  for (const auto& a : attributs)
    if (!egalSansCasse(a, "id") && !egalSansCasse(a, "orth") && !egalSansCasse(a, "base") &&
        !egalSansCasse(a, "ctag")) {
      // One attribute outside the four sends the whole list down this path, which copies tokens
      // but gives the same lines, messages and placeholders as lignes.
      listechaine out;
      const store::Store* s = storeCorresp(g);
      for (store::Ref r : refs) {
        std::optional<cellindco> c = s ? lireCorresp(*s, r) : std::nullopt;
        listetoken cote[2];
        bool ok = c.has_value();
        for (int k = 0; ok && k < 2; ++k)
          for (const auto& id : k == 0 ? c->ids1 : c->ids2) {
            auto t = chercherid_token(g, k == 0 ? tokens1 : tokens2, id);
            if (!t) {
              ok = false;
              break;
            }
            cote[k].push_back(std::move(*t));
          }
        out.push_back(ok ? listetoken_listeconcattags(cote[0], attributs) + "\t" +
                               listetoken_listeconcattags(cote[1], attributs) + "\t" + texteScore(c->poids)
                         : std::string(kLigneManquante));
      }
      return out;
    }
  return lignes(g, vusDe(tokens1), vusDe(tokens2), attributs, refs);
}

std::string texteScore(double score) {
  // The longest text "%.6g" gives for a finite double, such as "-1.23457e-308", has 13 characters.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", score);
  return buf;
}

bool enregistrementCorresp(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2) {
  EtatFondation& g = c.g;
  const bool txtCorr = c.def->format == FormatExport::txt_corr;
  // Both sides first: a side that cannot be read writes nothing of the record.
  CoteLue s1, s2;
  if (!lireCote(*c.seg1, *c.num1, cote1, txtCorr, s1) || !lireCote(*c.seg2, *c.num2, cote2, txtCorr, s2))
    return false;
  // The first record pays for reading both indexes; later ones reuse the filter. It keeps
  // references to g and to c.etat, which must both outlive it.
  if (!c.corresp) c.corresp = std::make_shared<RechercheCorresp>(g, c.etat);
  const RechercheCorresp& recherche = *c.corresp;
  const listeref refs = chercherCorresp(g, c.etat, s1.tokens, s2.tokens,
                                        [&](int k, std::string_view id) { return recherche.connue(k, id); });

  std::string& r = c.tampon;
  r.clear();
  if (txtCorr) {
    // Each side is one line, its segment ids in brackets, a tab, then its text: "[s1 s2]", tab,
    // text. A third line holds the correspondences and a blank line ends the record.
    for (const CoteLue* s : {&s1, &s2}) {
      r += '[';
      ajouteBrut(r, s->ids);
      r += "]\t";
      ajouteBrut(r, s->texte);
      r += '\n';
    }
    // The list notation keeps every line break of a form inside its line.
    ajouteBrut(r, notationListe(items(g, s1.tokens, s2.tokens, refs, " ", ", ")));
    r += "\n\n";
  } else {
    // The order of these names is the order of the values in the output, so "chat#chat#N#x12 " is
    // form, lemma, tag and id.
    const listechaine l = lignes(g, s1.tokens, s2.tokens, {"orth", "base", "ctag", "id"}, refs);
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (i) r += '\n';
      ajouteBrut(r, l[i]);
    }
    // Without correspondences the record is a single empty line, so each link still leaves its
    // mark in the file.
    r += '\n';
  }
  // The record goes out in one call, so an encoding that is refused leaves none of it in the file.
  return c.sortie->ecrireConverti(r, c.codage);
}

}  // namespace brivel
