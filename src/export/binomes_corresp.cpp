// Records of the formats that list lexical correspondences, and the lookup
// of a link's correspondences in the correspondence store.

#include <algorithm>
#include <cstdio>

#include "document/cotes.h"
#include "export/binomes.h"
#include "export/correspondances.h"
#include "export/ecriture.h"
#include "foundation/cellindco.h"
#include "foundation/listetoken.h"
#include "foundation/log.h"

namespace brivel {

namespace {

constexpr std::string_view kNonTrouve = " -> Forme non trouvee";
constexpr std::string_view kItemManquant = "???";
constexpr std::string_view kLigneManquante = "????";

bool contient(const listechaine& l, std::string_view x) { return std::find(l.begin(), l.end(), x) != l.end(); }

// Whether every id of the correspondence stands among the link's tokens.
bool dansLeLien(const cellindco& c, const listechaine& tids1, const listechaine& tids2) {
  for (const auto& id : c.ids1)
    if (!contient(tids1, id)) return false;
  for (const auto& id : c.ids2)
    if (!contient(tids2, id)) return false;
  return true;
}

std::optional<cellindco> lireCorresp(const store::Store& s, store::Ref r) {
  try {
    return s.read<cellindco>(r);
  } catch (const store::StoreError&) {
    return std::nullopt;
  }
}

// The correspondence of one id: among the entries of its key, the first
// whose ids all stand in the link, else the first entry.
std::optional<store::Ref> correspDeId(const store::Store& s, store::Index& index, std::string_view id,
                                      const listechaine& tids1, const listechaine& tids2) {
  const std::optional<store::Ref> premier = index.search(id);
  if (!premier) return std::nullopt;
  const std::string cle(id.substr(0, static_cast<std::size_t>(index.keyLength())));
  for (std::optional<store::Ref> r = premier; r;) {
    if (auto c = lireCorresp(s, *r); c && dansLeLien(*c, tids1, tids2)) return r;
    r = index.next();
    if (!r) break;
    auto cur = index.current();
    if (!cur || cur->first != cle) break;
  }
  return premier;
}

const store::Store* storeCorresp(Globals& g) {
  return g.stores.isOpen(kDbCorresp) ? &g.stores.get(kDbCorresp) : nullptr;
}

}  // namespace

listeref chercherListeCorresp(Globals& g, const listechaine& tids1, const listechaine& tids2) {
  listeref refs;
  const store::Store* s = storeCorresp(g);
  if (!g.treeco1 || !g.treeco2 || !s) return refs;
  for (int k = 1; k <= 2; ++k) {
    store::Index& index = *(k == 1 ? g.treeco1 : g.treeco2);
    for (const auto& id : k == 1 ? tids1 : tids2) {
      // A token without an id (markup, a reader that gives none) names no
      // correspondence of its own.
      if (id.empty()) continue;
      auto r = correspDeId(*s, index, id, tids1, tids2);
      if (r && std::find(refs.begin(), refs.end(), *r) == refs.end()) refs.push_back(*r);
    }
  }
  return refs;
}

std::optional<std::string> chercherid_form(Globals& g, const listechaine& tids, const listechaine& orths,
                                           std::string_view id) {
  for (std::size_t i = 0; i < tids.size() && i < orths.size(); ++i)
    if (tids[i] == id) return orths[i];
  g.io.screen().line(std::string(id) + std::string(kNonTrouve));
  return std::nullopt;
}

std::optional<std::string> listeId_listeForme(Globals& g, const listechaine& tids, const listechaine& orths,
                                              const listechaine& ids, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto f = chercherid_form(g, tids, orths, ids[i]);
    if (!f) return std::nullopt;
    if (i) out += sep;
    out += *f;
  }
  return out;
}

listechaine listeCorrespRef_listeCorrespForme(Globals& g, const listechaine& tids1, const listechaine& orths1,
                                              const listechaine& tids2, const listechaine& orths2,
                                              const listeref& refs, std::string_view sepDans,
                                              std::string_view sepEntre) {
  listechaine items;
  const store::Store* s = storeCorresp(g);
  for (store::Ref r : refs) {
    std::optional<cellindco> c = s ? lireCorresp(*s, r) : std::nullopt;
    std::optional<std::string> f1, f2;
    if (c) f1 = listeId_listeForme(g, tids1, orths1, c->ids1, sepDans);
    if (f1) f2 = listeId_listeForme(g, tids2, orths2, c->ids2, sepDans);
    items.push_back(f2 ? *f1 + std::string(sepEntre) + *f2 : std::string(kItemManquant));
  }
  return items;
}

std::optional<Token> chercherid_token(Globals& g, const listetoken& tokens, std::string_view id) {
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

listechaine listecorrespref_listecorresptags(Globals& g, const listetoken& tokens1, const listetoken& tokens2,
                                             const listechaine& attributs, const listeref& refs) {
  listechaine lignes;
  const store::Store* s = storeCorresp(g);
  for (store::Ref r : refs) {
    std::optional<cellindco> c = s ? lireCorresp(*s, r) : std::nullopt;
    bool ok = c.has_value();
    listetoken cote[2];
    for (int k = 0; ok && k < 2; ++k)
      for (const auto& id : k == 0 ? c->ids1 : c->ids2) {
        auto t = chercherid_token(g, k == 0 ? tokens1 : tokens2, id);
        if (!t) {
          ok = false;
          break;
        }
        cote[k].push_back(std::move(*t));
      }
    if (!ok) {
      lignes.emplace_back(kLigneManquante);
      continue;
    }
    lignes.push_back(listetoken_listeconcattags(cote[0], attributs) + "\t" +
                     listetoken_listeconcattags(cote[1], attributs) + "\t" + texteScore(c->poids));
  }
  return lignes;
}

std::string texteScore(double score) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", score);
  return buf;
}

bool ecrireBinomeCorresp(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2) {
  Globals& g = c.g;
  // The tokens first: a side that cannot be read writes nothing of the record.
  const std::optional<listetoken> tokens1 = listeNumSeg_listeToken(*c.seg1, *c.num1, cote1);
  const std::optional<listetoken> tokens2 = listeNumSeg_listeToken(*c.seg2, *c.num2, cote2);
  if (!tokens1 || !tokens2) return false;
  const listechaine tids1 = listeToken_listeValeur(*tokens1, "id");
  const listechaine tids2 = listeToken_listeValeur(*tokens2, "id");
  const listeref refs = chercherListeCorresp(g, tids1, tids2);

  std::string& r = c.tampon;
  r.clear();
  if (c.format == FormatExport::txt_corr) {
    for (int k = 1; k <= 2; ++k) {
      const store::Store& seg = *(k == 1 ? c.seg1 : c.seg2);
      store::Index& num = *(k == 1 ? c.num1 : c.num2);
      const listeentier& cote = k == 1 ? cote1 : cote2;
      r += '[';
      ajouteBrut(r, listeNumSeg_concatListeID(g, seg, num, cote));
      r += "]\t";
      ajouteBrut(r, listeNumSeg_concatForme(g, seg, num, cote));
      r += '\n';
    }
    const listechaine items =
        listeCorrespRef_listeCorrespForme(g, tids1, listeToken_listeForme(*tokens1), tids2,
                                          listeToken_listeForme(*tokens2), refs, " ", ", ");
    // The list notation keeps every line break of a form inside its line.
    ajouteBrut(r, notationListe(items));
    r += "\n\n";
  } else {
    const listechaine lignes = listecorrespref_listecorresptags(g, *tokens1, *tokens2,
                                                                {"orth", "base", "ctag", "id"}, refs);
    for (std::size_t i = 0; i < lignes.size(); ++i) {
      if (i) r += '\n';
      ajouteBrut(r, lignes[i]);
    }
    r += '\n';
  }
  auto converti = versCodageExport(c.codage, r);
  if (!converti) return false;
  ecrireLignes(g.io.writer(kSymboleSortie), *converti);
  return true;
}

}  // namespace brivel
