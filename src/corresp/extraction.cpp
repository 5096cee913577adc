#include "corresp/extraction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include "cognates/dcognat.h"
#include "corresp/paramcorr.h"
#include "foundation/log.h"
#include "foundation/tools.h"

namespace brivel {

namespace {

double indicep0(const Globals& g, const Token& t1, const Token& t2) {
  if (g.treedbparamcorrcooc == nullptr || !g.stores.isOpen(kDbParamCorrCooc)) return 0.0;
  std::string cle(tag_valeur(t1, "aaa"));
  cle.append(tag_valeur(t2, "aaa"));
  auto ref = g.treedbparamcorrcooc->search(cle);
  if (!ref) return 0.0;
  return const_cast<Globals&>(g).stores.get(kDbParamCorrCooc).read<cellcooc>(*ref).moinslogp0;
}

std::optional<double> indicecog(const Globals& g, const Token& t1, const Token& t2) {
  const std::uint32_t c = casCognat(tag_valeur2(t1, "pivot", "orth"), tag_valeur2(t2, "pivot", "orth"));
  return g.scascognat[c];
}

std::optional<double> indiceposi(const Globals& g, double d) { return d >= kSeuilPosition ? g.spos1 : g.spos2; }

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

double valeurindice(const Globals& g, std::string_view mode, const Token& t1, std::uint32_t pos1, std::uint32_t len1,
                    const Token& t2, std::uint32_t pos2, std::uint32_t len2) {
  if (mode == "cognat") {
    const std::string_view w1 = tag_valeur(t1, "orth"), w2 = tag_valeur(t2, "orth");
    return cognatCM(g, w1, w2, static_cast<std::uint16_t>(w1.size()), static_cast<std::uint16_t>(w2.size()))
        .value_or(0.0);
  }
  if (mode == "PCP") {
    const double ecart = pos1 > pos2 ? pos1 - pos2 : pos2 - pos1;
    const double somme = static_cast<double>(len1) + static_cast<double>(len2);
    // Lengths of 0 put every pair but the one on the diagonal far from it.
    const double d = somme > 0.0 ? 2.0 * ecart / somme : ecart > 0.0 ? kSeuilPosition : 0.0;
    const std::optional<double> cog = indicecog(g, t1, t2);
    const std::optional<double> posi = indiceposi(g, d);
    if (!cog || !posi) return 0.0;
    return (indicep0(g, t1, t2) + *cog) + *posi;
  }
  return 0.0;
}

listeindco extractCorresp(Globals& g, std::string_view mode, const listetoken& tokens1, std::uint32_t len1,
                          const listetoken& tokens2, std::uint32_t len2) {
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
    return {};
  }
  // Every pair scored, in scoring order; then taken by falling score key,
  // the pair scored later first among equal keys, passing over a pair one
  // of whose ids is already taken. That is the same as taking the best pair
  // and striking out every rival of its two tokens, again and again.
  struct Paire {
    std::uint32_t cle;
    std::uint32_t ordre;
    double score;
    std::string_view id1, id2;
  };
  std::vector<Paire> paires;
  paires.reserve(tokens1.size() * tokens2.size());
  std::uint32_t ordre = 0;
  for (std::size_t a = 0; a < tokens1.size(); ++a) {
    for (std::size_t b = 0; b < tokens2.size(); ++b) {
      const double s = valeurindice(g, mode, tokens1[a], static_cast<std::uint32_t>(a + 1), len1, tokens2[b],
                                    static_cast<std::uint32_t>(b + 1), len2);
      paires.push_back({cleScore(s), ordre++, s, tag_valeur(tokens1[a], "id"), tag_valeur(tokens2[b], "id")});
    }
  }
  std::sort(paires.begin(), paires.end(), [](const Paire& x, const Paire& y) {
    return x.cle != y.cle ? x.cle > y.cle : x.ordre > y.ordre;
  });
  listeindco result;
  std::unordered_set<std::string_view> pris1, pris2;
  for (const Paire& p : paires) {
    if (pris1.contains(p.id1) || pris2.contains(p.id2)) continue;
    pris1.insert(p.id1);
    pris2.insert(p.id2);
    result.push_back(cellindco{p.score, {std::string(p.id1)}, {std::string(p.id2)}});
  }
  return result;
}

listetoken elimineStopList(Globals& g, store::Index* stopTree, const listetoken& tokens) {
  (void)g;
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
