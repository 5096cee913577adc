#include "corresp/extraction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "cognates/dcognat.h"
#include "corresp/codescorr.h"
#include "corresp/paramcorr.h"
#include "foundation/log.h"
#include "foundation/tools.h"

namespace brivel {

namespace {

double indicep0(EtatFondation& g, const EtatCorresp& etat, const Token& t1, const Token& t2) {
  if (etat.treedbparamcorrcooc == nullptr || !g.stores.isOpen(kDbParamCorrCooc)) return 0.0;
  std::string cle(tag_valeur(t1, "aaa"));
  cle.append(tag_valeur(t2, "aaa"));
  auto ref = etat.treedbparamcorrcooc->search(cle);
  if (!ref) return 0.0;
  return g.stores.get(kDbParamCorrCooc).read<cellcooc>(*ref).moinslogp0;
}

std::optional<double> indicecog(const EtatCorresp& etat, const Token& t1, const Token& t2) {
  const std::uint32_t c = casCognat(tag_valeur2(t1, "pivot", "orth"), tag_valeur2(t2, "pivot", "orth"));
  return etat.scascognat[c];
}

std::optional<double> indiceposi(const EtatCorresp& etat, double d) {
  return d >= kSeuilPosition ? etat.spos1 : etat.spos2;
}

// A string in the term notation of the log: in double quotes, with line
// ends, quotes and backslashes escaped.
void ajouteChaineTerme(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out.push_back(c);
    }
  }
  out.push_back('"');
}

std::string termeTokens(const listetoken& tokens) {
  std::string out = "[";
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (k) out.push_back(',');
    out.push_back('[');
    bool premier = true;
    for (const Token::Item item : tokens[k]) {
      if (!premier) out.push_back(',');
      premier = false;
      out.push_back('[');
      for (std::size_t i = 0; i < item.arity(); ++i) {
        if (i) out.push_back(',');
        ajouteChaineTerme(out, item[i]);
      }
      out.push_back(']');
    }
    out.push_back(']');
  }
  out.push_back(']');
  return out;
}

}  // namespace

std::uint32_t cleScore(double score) {
  const double k = std::floor(score * 10000.0 + 0.5) + 1000000000.0;
  if (!(k > 0.0)) return 0;
  if (k >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(k);
}

double valeurindice(EtatFondation& g, const ParametresAlignement& p, const EtatCorresp& etat, std::string_view mode,
                    const Token& t1, std::uint32_t pos1, std::uint32_t len1, const Token& t2, std::uint32_t pos2,
                    std::uint32_t len2) {
  if (mode == "cognat") {
    const std::string_view w1 = tag_valeur(t1, "orth"), w2 = tag_valeur(t2, "orth");
    return cognatCM(p, w1, w2).value_or(0.0);
  }
  if (mode == "PCP") {
    const double ecart = pos1 > pos2 ? pos1 - pos2 : pos2 - pos1;
    const double somme = static_cast<double>(len1) + static_cast<double>(len2);
    // Lengths of 0 put every pair but the one on the diagonal far from it.
    const double d = somme > 0.0 ? 2.0 * ecart / somme : ecart > 0.0 ? kSeuilPosition : 0.0;
    const std::optional<double> cog = indicecog(etat, t1, t2);
    const std::optional<double> posi = indiceposi(etat, d);
    if (!cog || !posi) return 0.0;
    return (indicep0(g, etat, t1, t2) + *cog) + *posi;
  }
  return 0.0;
}

namespace {

// The ids of the tokens of one side, each as the number of its distinct id:
// the extraction takes each id once, and numbers are cheaper to strike out
// than texts.
struct Ids {
  std::vector<std::string_view> id;
  std::vector<std::uint32_t> classe;
  std::uint32_t classes = 0;

  void lire(const listetoken& tokens) {
    id.resize(tokens.size());
    for (std::size_t k = 0; k < tokens.size(); ++k) id[k] = tag_valeur(tokens[k], "id");
    std::vector<std::uint32_t> ordre(tokens.size());
    for (std::size_t k = 0; k < ordre.size(); ++k) ordre[k] = static_cast<std::uint32_t>(k);
    std::sort(ordre.begin(), ordre.end(), [&](std::uint32_t x, std::uint32_t y) { return id[x] < id[y]; });
    classe.resize(tokens.size());
    classes = 0;
    for (std::size_t k = 0; k < ordre.size(); ++k) {
      if (k > 0 && id[ordre[k]] != id[ordre[k - 1]]) ++classes;
      classe[ordre[k]] = classes;
    }
    if (!ordre.empty()) ++classes;
  }
};

// What the "PCP" score reads of the tokens of one side, read once for all
// their pairs: each token's kind, and each kind's code and word. Tokens of
// one kind (one code, or one key, and one word: a word repeated in a
// sentence) score alike but for their positions, so the pair record and the
// cognate class of two kinds are looked up once. A token of a text never
// re-coded carries no code: a learnt key gets its code from the store here,
// as a re-coding would give it.
struct VuesPCP {
  std::vector<std::uint32_t> sorte;   // of each token
  std::vector<std::string> code;      // of each kind
  std::vector<std::string_view> mot;  // of each kind
};

void lireVues(EtatFondation& g, const EtatCorresp& etat, store::Index* cles, const listetoken& tokens, VuesPCP& v) {
  static const listechaine vide;
  const store::Store* pc = cles != nullptr && g.stores.isOpen(kDbParamCorr) ? &g.stores.get(kDbParamCorr) : nullptr;
  const bool codes = pc != nullptr;
  const listechaine& attrs = etat.listetagcleindex ? *etat.listetagcleindex : vide;
  struct Lu {
    std::string_view aaa, mot;
    std::string cle;  // only when the token carries no code
  };
  thread_local std::vector<Lu> lus;
  thread_local std::vector<std::uint32_t> ordre;
  const std::size_t n = tokens.size();
  lus.resize(n);
  ordre.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    Lu& l = lus[k];
    l.aaa = tag_valeur(tokens[k], "aaa");
    l.mot = tag_valeur2(tokens[k], "pivot", "orth");
    l.cle.clear();
    if (l.aaa.empty() && codes) l.cle = token_cle(attrs, tokens[k]);
    ordre[k] = static_cast<std::uint32_t>(k);
  }
  const auto avant = [](const Lu& x, const Lu& y) {
    return std::tie(x.aaa, x.cle, x.mot) < std::tie(y.aaa, y.cle, y.mot);
  };
  std::sort(ordre.begin(), ordre.end(), [&](std::uint32_t x, std::uint32_t y) { return avant(lus[x], lus[y]); });
  v.sorte.resize(n);
  v.code.clear();
  v.mot.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const Lu& l = lus[ordre[i]];
    if (i == 0 || avant(lus[ordre[i - 1]], l)) {
      std::string code(l.aaa);
      if (code.empty() && codes)
        if (std::optional<OccTrouvee> o = chercheOcc(*pc, *cles, l.cle))
          code = std::move(o->occ.code);
      v.code.push_back(std::move(code));
      v.mot.push_back(l.mot);
    }
    v.sorte[ordre[i]] = static_cast<std::uint32_t>(v.code.size() - 1);
  }
}

// The part of the "PCP" score of two kinds that does not hang on positions
// (P0 value and cognate weight), worked out at the first pair that needs it.
struct BasesPCP {
  std::vector<double> valeur;
  std::vector<char> etat;  // 0 not yet, 1 no cognate weight, 2 valeur
  std::size_t largeur = 0;
  void preparer(std::size_t sortes1, std::size_t sortes2) {
    largeur = sortes2;
    valeur.resize(sortes1 * sortes2);
    etat.assign(sortes1 * sortes2, 0);
  }
};

// valeurindice in mode "PCP" on the views of two tokens.
// cooc: the co-occurrence store with its index, or none.
double scorePCP(const store::Store* cooc, const EtatCorresp& etat, const VuesPCP& v1, std::uint32_t a,
                std::uint32_t len1, const VuesPCP& v2, std::uint32_t b, std::uint32_t len2, BasesPCP& bases,
                std::string& cle) {
  const std::uint32_t pos1 = a + 1, pos2 = b + 1;
  const double ecart = pos1 > pos2 ? pos1 - pos2 : pos2 - pos1;
  const double somme = static_cast<double>(len1) + static_cast<double>(len2);
  const double d = somme > 0.0 ? 2.0 * ecart / somme : ecart > 0.0 ? kSeuilPosition : 0.0;
  const std::optional<double>& posi = d >= kSeuilPosition ? etat.spos1 : etat.spos2;
  if (!posi) return 0.0;
  const std::uint32_t s1 = v1.sorte[a], s2 = v2.sorte[b];
  const std::size_t i = s1 * bases.largeur + s2;
  if (bases.etat[i] == 0) {
    const std::optional<double>& cog = etat.scascognat[casCognat(v1.mot[s1], v2.mot[s2])];
    bases.etat[i] = 1;
    if (cog) {
      // A token without a code has no pair record: its key was never learnt.
      double p0 = 0.0;
      const std::string& c1 = v1.code[s1];
      const std::string& c2 = v2.code[s2];
      if (cooc != nullptr && !c1.empty() && !c2.empty()) {
        cle.assign(c1).append(c2);
        if (std::optional<store::Ref> ref = etat.treedbparamcorrcooc->search(cle))
          p0 = cooc->read<cellcooc>(*ref).moinslogp0;
      }
      bases.valeur[i] = p0 + *cog;
      bases.etat[i] = 2;
    }
  }
  if (bases.etat[i] != 2) return 0.0;
  return bases.valeur[i] + *posi;
}

struct Paire {
  std::uint32_t cle;
  std::uint32_t ordre;
  double score;
  std::uint32_t a, b;
};

// The extraction itself: every pair scored, in scoring order; then taken by
// falling score key, the pair scored later first among equal keys, passing
// over a pair one of whose ids is already taken. That is the same as taking
// the best pair and striking out every rival of its two tokens, again and
// again. `prendre` gets each pair taken, in that order. False when the sides
// are too long to be scored (noted in the log).
template <class Prendre>
bool extraire(EtatFondation& g, const ParametresAlignement& p, const EtatCorresp& etat, std::string_view mode,
              const listetoken& tokens1, std::uint32_t len1, const listetoken& tokens2, std::uint32_t len2,
              const Prendre& prendre) {
  // The product in 64 bits: a 32-bit one would wrap for long sides and let
  // them through.
  if (std::uint64_t{len1} * len2 > kBorneExtraction) {
    platform::TextWriter& log = g.io.writer(kLogSymbol);
    log.line("Extraction des correspondances annulee pour :");
    log.line(termeTokens(tokens1));
    log.line(termeTokens(tokens2));
    log.line("");
    log.flush();
    g.io.selectScreen();
    return false;
  }
  // One thread: the work space is kept from one pair of sides to the next.
  thread_local Ids ids1, ids2;
  thread_local std::vector<Paire> paires, hauts, bas;
  thread_local std::vector<MotCognat> formes1, formes2;
  thread_local std::vector<char> pris1, pris2;
  ids1.lire(tokens1);
  ids2.lire(tokens2);
  thread_local VuesPCP vues1, vues2;
  thread_local BasesPCP bases;
  thread_local std::string cleCooc;
  const bool cognat = mode == "cognat";
  const bool pcp = mode == "PCP";
  if (pcp) {
    lireVues(g, etat, etat.treedbparamcorr1, tokens1, vues1);
    lireVues(g, etat, etat.treedbparamcorr2, tokens2, vues2);
    bases.preparer(vues1.code.size(), vues2.code.size());
  }
  const store::Store* cooc = pcp && etat.treedbparamcorrcooc != nullptr && g.stores.isOpen(kDbParamCorrCooc)
                                 ? &g.stores.get(kDbParamCorrCooc)
                                 : nullptr;
  if (cognat) {
    formes1.resize(tokens1.size());
    formes2.resize(tokens2.size());
    for (std::size_t a = 0; a < tokens1.size(); ++a) formes1[a].preparer(tag_valeur(tokens1[a], "orth"));
    for (std::size_t b = 0; b < tokens2.size(); ++b) formes2[b].preparer(tag_valeur(tokens2[b], "orth"));
  }
  // Most pairs score 0.0: those need no sort, their order among themselves
  // being the reverse of the scoring order.
  const std::uint32_t zero = cleScore(0.0);
  paires.clear();
  hauts.clear();
  bas.clear();
  std::uint32_t ordre = 0;
  for (std::uint32_t a = 0; a < tokens1.size(); ++a) {
    for (std::uint32_t b = 0; b < tokens2.size(); ++b) {
      const double s = cognat ? cognatCM(p, formes1[a], formes2[b]).value_or(0.0)
                       : pcp  ? scorePCP(cooc, etat, vues1, a, len1, vues2, b, len2, bases, cleCooc)
                              : valeurindice(g, p, etat, mode, tokens1[a], a + 1, len1, tokens2[b], b + 1, len2);
      const Paire paire{cleScore(s), ordre++, s, a, b};
      (paire.cle > zero ? hauts : paire.cle < zero ? bas : paires).push_back(paire);
    }
  }
  const auto avant = [](const Paire& x, const Paire& y) {
    return x.cle != y.cle ? x.cle > y.cle : x.ordre > y.ordre;
  };
  std::sort(hauts.begin(), hauts.end(), avant);
  std::sort(bas.begin(), bas.end(), avant);
  pris1.assign(ids1.classes, 0);
  pris2.assign(ids2.classes, 0);
  // Once every id of one side is taken, nothing more can be.
  std::uint32_t libres = std::min(ids1.classes, ids2.classes);
  auto essayer = [&](const Paire& paire) {
    char& x = pris1[ids1.classe[paire.a]];
    char& y = pris2[ids2.classe[paire.b]];
    if (x || y) return;
    x = y = 1;
    --libres;
    prendre(paire.score, ids1.id[paire.a], ids2.id[paire.b]);
  };
  for (const Paire& paire : hauts) {
    if (libres == 0) return true;
    essayer(paire);
  }
  for (auto it = paires.rbegin(); it != paires.rend(); ++it) {
    if (libres == 0) return true;
    essayer(*it);
  }
  for (const Paire& paire : bas) {
    if (libres == 0) return true;
    essayer(paire);
  }
  return true;
}

}  // namespace

listeindco extractCorresp(EtatFondation& g, const ParametresAlignement& p, const EtatCorresp& etat,
                          std::string_view mode, const listetoken& tokens1, std::uint32_t len1,
                          const listetoken& tokens2, std::uint32_t len2) {
  listeindco result;
  (void)extraire(g, p, etat, mode, tokens1, len1, tokens2, len2,
                 [&](double score, std::string_view id1, std::string_view id2) {
                   result.push_back(cellindco{score, {std::string(id1)}, {std::string(id2)}});
                 });
  return result;
}

double sommeCorresp(EtatFondation& g, const ParametresAlignement& p, const EtatCorresp& etat, std::string_view mode,
                    const listetoken& tokens1, std::uint32_t len1, const listetoken& tokens2, std::uint32_t len2) {
  double somme = 0.0;
  (void)extraire(g, p, etat, mode, tokens1, len1, tokens2, len2,
                 [&](double score, std::string_view, std::string_view) { somme += score; });
  return somme;
}

listetoken elimineStopList(store::Index* stopTree, const listetoken& tokens) {
  listetoken kept;
  for (const Token& t : tokens) {
    std::string f(tag_valeur(t, "orth"));
    for (char& c : f) c = maj_minuscule(c);
    if (stopTree != nullptr && stopTree->search(f)) continue;
    kept.push_back(t);
  }
  return kept;
}

}  // namespace brivel
