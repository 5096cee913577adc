/*
 * Renders a bilingual lexicon as an HTML table or tab-separated text, and builds the frame page
 * that puts the HTML lexicon above the bitext. The header is written by its own call, then the
 * rows come from a walk of the lexicon index: each entry is read, its equivalents are sorted and
 * filtered, and the survivors are joined into one cell. In HTML, each equivalent also gets links
 * into the bitext, resolved through the segment and alignment stores, falling back to the raw id
 * and words when a lookup fails. Header and rows share one output and one page description, so the
 * header call must come first.
 */
#include "lexicon/pagelexique.h"

#include <cstdio>
#include <optional>

#include "document/cotes.h"
#include "document/stores.h"
#include "foundation/cellal.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/tools.h"
#include "foundation/wrappers.h"
#include "lexicon/lexique.h"

namespace brivel {

namespace {

using store::Ref;

constexpr std::string_view kIndexAlignement1 = "index1";

// The rows written by writedico use the classes "source" and "target", so renaming one here means
// renaming it there too.
constexpr std::string_view kStylesLexique =
    "\t<style>\n"
    "\t\t.source { font-family: Verdana, Arial, Helvetica, sans-serif;font-size: 12px;font-style: "
    "normal;color: #0066CC;}\n"
    "\t\t.target { font-family: Verdana, Arial, Helvetica, sans-serif;font-size: 12px;font-style: "
    "normal;color: #CC6600;}\n"
    "\t\t.num { font-family: Verdana, Arial, Helvetica, sans-serif;font-size: 12px;font-style: "
    "normal;font-weight: bold;color: #FF9900;}\n"
    "\t\ttd {vertical-align: top;}\t</style>\n";

// Text as the bitext page's elements hold it once the browser has read
// them (their innerHTML, which the highlighting searches): "&", "<" and ">"
// escaped, quotes as they are.
std::string texteInnerHtml(std::string_view s) {
  // One pass over the input means the "&" of an added entity is not escaped again: "a<b" gives
  // "a&lt;b", not "a&amp;lt;b".
  std::string out;
  for (char ch : s) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(ch);
    }
  }
  return out;
}

// The argument of the highlighting call, inside its double-quoted attribute.
std::string argumentJs(std::string_view s) { return toHTML(chaineJavaScript(s)); }

std::string entier(std::uint32_t n) { return std::to_string(n); }

// The first form of the tokens whose base, or else whose form, is the word.
std::string lemme_forme(std::string_view m, const listetoken& tokens) {
  for (const Token& t : tokens)
    if (tag_valeur(t, "base") == m || tag_valeur(t, "orth") == m) return std::string(tag_valeur(t, "orth"));
  return "???";
}

struct Formes {
  std::string idSource;
  std::string idCible;
  std::string formeSource;
  std::string formeCible;
};

// What the bitext page needs to show the pair of segment `id`: the ids of
// the first segment of each side of its link, and the forms of the two
// words there. Without a link (or with an empty side) the id itself and
// the words.
class Liens {
 public:
  // The state, the texts and the index are kept by reference or pointer, so they must outlive this
  // object. The page name is URL-encoded once here, as every link reuses it.
  Liens(EtatFondation& g, const Textes& textes, store::Index* alignement1, std::string_view bitexte)
      : g_(g), textes_(textes), alignement1_(alignement1), bitexte_(partieUrl(bitexte)) {}

  // motSource is the word of text 1, motCible that of text 2.
  Formes calcidsegformes(const std::string& id, const std::string& motSource, const std::string& motCible) {
    Formes defaut{id, id, motSource, motCible};
    // Each index and store used below is checked first; if one is absent, the link still gets
    // written, with the id and words it was given.
    if (alignement1_ == nullptr || textes_[0].treesegid == nullptr || textes_[0].treesegnum == nullptr ||
        textes_[1].treesegnum == nullptr || !g_.stores.isOpen(kDbSegment1) || !g_.stores.isOpen(kDbSegment2))
      return defaut;
    const store::Store& seg1 = g_.stores.get(kDbSegment1);
    const store::Store& seg2 = g_.stores.get(kDbSegment2);
    const std::optional<Ref> rs = textes_[0].treesegid->search(id);
    if (!rs) return defaut;
    const cellsegment s = seg1.read<cellsegment>(*rs);
    // The path is id, then segment number, then alignment link, then the first segment of each
    // side. The id is looked up in text 1 alone, whatever the direction of the lexicon.
    const std::optional<Ref> rl = alignement1_->search(num_key(s.num, 8));
    if (!rl) return defaut;
    const cellal lien = g_.stores.get(kDbAlignement).read<cellal>(*rl);
    // front() on an empty list is undefined, so this test must stay ahead of the two lookups that
    // follow.
    if (lien.segs1.empty() || lien.segs2.empty()) return defaut;
    const std::optional<Ref> r1 = textes_[0].treesegnum->search(num_key(lien.segs1.front(), 8));
    const std::optional<Ref> r2 = textes_[1].treesegnum->search(num_key(lien.segs2.front(), 8));
    if (!r1 || !r2) return defaut;
    const std::optional<listetoken> tokens2 = listeNumSeg_ListeTokFusionnee(seg2, *textes_[1].treesegnum, lien.segs2);
    // The source form is sought in the segment named by the id, while idSource is the first
    // segment of the link, which may be another one. The target form is sought in the merged
    // tokens of the whole target side.
    return Formes{seg1.read<cellsegment>(*r1).id, seg2.read<cellsegment>(*r2).id, lemme_forme(motSource, s.tokens),
                  tokens2 ? lemme_forme(motCible, *tokens2) : std::string("???")};
  }

  // The links of the ids, oldest first, at most kLiensParEquivalent of them.
  std::string listeidseg_string(const std::string& motSource, const std::string& motCible, const listechaine& ids) {
    std::string out;
    std::size_t n = 0;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it, ++n) {
      // Tested before writing, so "[...]" appears only when at least one more id remains: exactly
      // kLiensParEquivalent ids give no mark.
      if (n == kLiensParEquivalent) {
        out += "[...]";
        break;
      }
      const Formes f = calcidsegformes(*it, motSource, motCible);
      out += "<a href=\"";
      // The fragment carries the "s_" prefix, whereas the call to h below receives the bare ids.
      out += toHTML(bitexte_ + "#" + partieUrl("s_" + f.idSource));
      out += "\" target=\"bitext\" onclick=\"parent.bitext.h('";
      out += argumentJs(f.idSource);
      out += "','";
      out += argumentJs(f.idCible);
      out += "','";
      // Escapes are nested in the reverse of the order the browser undoes them. A "<" becomes
      // "&lt;", then "\x26lt;" for JavaScript; the script therefore receives "&lt;", the text that
      // innerHTML holds.
      out += argumentJs(texteInnerHtml(f.formeSource));
      out += "','";
      out += argumentJs(texteInnerHtml(f.formeCible));
      out += "')\">";
      out += toHTML(*it);
      out += "</a> ";
    }
    return out;
  }

 private:
  EtatFondation& g_;
  const Textes& textes_;
  store::Index* alignement1_;
  std::string bitexte_;
};

// The sum covers all equivalents, including those the thresholds later drop, so shares are
// relative to the whole entry.
std::uint32_t comptenbcooc(const EntreeLexique& e) {
  std::uint32_t total = 0;
  for (const dic& d : e) total += d.count;
  return total;
}

}  // namespace

// A browser decodes the fragment before it looks the element up, so an
// encoded id still names its element.
std::string partieUrl(std::string_view s, bool chemin) {
  std::string out;
  // Reading bytes as unsigned keeps those above 0x7F from being sign-extended in the hexadecimal
  // output: the two bytes of "é" give "%C3%A9". Three characters and the final null fill buf
  // exactly.
  for (unsigned char ch : s) {
    const bool garde = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                       ch == '-' || ch == '.' || ch == '_' || ch == '~' || (chemin && ch == '/');
    if (garde) {
      out.push_back(static_cast<char>(ch));
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned>(ch));
      out.append(buf);
    }
  }
  return out;
}

std::string chaineJavaScript(std::string_view s) {
  std::string out;
  // With signed characters, UTF-8 bytes would be negative and fall under the 0x20 test. As
  // unsigned they pass through unchanged, while a tab becomes "\x09".
  for (unsigned char ch : s) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '"': out += "\\x22"; break;
      case '<': out += "\\x3C"; break;
      case '>': out += "\\x3E"; break;
      case '&': out += "\\x26"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (ch < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(ch));
          out += buf;
        } else {
          out.push_back(static_cast<char>(ch));
        }
    }
  }
  return out;
}

// The text is built in full before the single write, which is how an unknown format leaves the
// output untouched; it is only logged.
bool ecrireentetelexique(EtatFondation& g, FichierExport& sortie, const PageLexique& page) {
  std::string h;
  if (page.format == "html") {
    h = "<html>\n\n<head>\n\t<title>Fichier genere par Brivel</title>\n";
    h += "\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n";
    h += kStylesLexique;
    h += "</head>\n<body>\n<h1>Lexique bilingue automatiquement extrait par BRIVEL</h1>\n";
    h += "<b>Fichier source : " + toHTML(nomEnUtf8(g.session.value("File1"))) + "</b><br>\n";
    h += "<b>Fichier cible : " + toHTML(nomEnUtf8(g.session.value("File2"))) + "</b><br>\n";
    h += "<b>Filtrage langue source :" + toHTML(page.motifSource) + "<br>Filtrage langue cible : " +
         toHTML(page.motifCible) + "</b>\n";
    h += "<table cellspacing=\"5\">\n";
    h += page.direction == 1
             ? "<tr><td width=\"20%\" class=\"source\">Langue source</td><td class=\"cible\">Langue cible</td><tr>\n"
             : "<tr><td width=\"20%\" class=\"source\">Langue cible</td><td class=\"cible\">Langue source</td><tr>\n";
  } else if (page.format == "txt") {
    // The accented letters are spelled as UTF-8 bytes. A hexadecimal escape swallows any
    // hexadecimal digit after it, so a following letter from a to f would need a split literal.
    h = "Fichier g\xC3\xA9n\xC3\xA9r\xC3\xA9 par Brivel\n";
    h += "Lexique bilingue automatiquement extrait par BRIVEL\n";
    h += "Fichier source : " + g.session.value("File1") + "\n";
    h += "Fichier Cible : " + g.session.value("File2") + "\n";
    h += "Requete langue source : " + std::string(page.motifSource) + "\n";
    h += "Requete langue cible : " + std::string(page.motifCible) + "\n\n";
  } else {
    writeLog(g, "Format de lexique inconnu : " + std::string(page.format));
    return false;
  }
  sortie.ecrire(h);
  return true;
}

bool writedico(EtatFondation& g, const Textes& textes, FichierExport& sortie, const PageLexique& page,
               store::Index& dico) {
  // From here the alignment store is open, and it must stay so until the last row, since the links
  // read both its index and its records.
  if (!ouvreInFile(g, kFichierAlignement, kDbAlignement)) return false;
  store::Store& al = g.stores.get(kDbAlignement);
  store::Index* alignement1 = al.hasIndex(kIndexAlignement1) ? &al.openIndex(kIndexAlignement1) : nullptr;
  const bool html = page.format == "html";
  Liens liens(g, textes, alignement1, page.bitexte);
  const store::Store& lexique = g.stores.get(kDbLexiqueBilingue);
  for (std::optional<Ref> r = dico.first(); r; r = dico.next()) {
    // The key is copied because it is still needed after the other reads for this entry.
    const std::string key = dico.current()->first;
    const EntreeLexique entree = lexique.read<EntreeLexique>(*r);
    // Held as a double so that the share below is not an integer division.
    const double total = comptenbcooc(entree);
    const EntreeLexique tries = trielisteequiv(entree);
    const std::string motEntree = mot(key);
    std::string eq;
    for (std::size_t k = 0; k < tries.size(); ++k) {
      const dic& e = tries[k];
      // Leaving the loop, rather than skipping one item, relies on trielisteequiv putting the
      // highest counts first. With counts 6, 3 and 1 and minShare 0.2, the shares 0.6 and 0.3 are
      // kept and 0.1 ends the list.
      if (static_cast<double>(e.count) < page.minCount || static_cast<double>(e.count) / total < page.minShare) break;
      if (!html) {
        eq += e.equivalent + " (" + entier(e.count) + ") ";
        continue;
      }
      // The highlighting call takes the word of text 1 first.
      const std::string motEq = mot(e.equivalent);
      // In direction 2 the entry is a word of text 2 and its equivalents belong to text 1, so the
      // two words are swapped; the segment ids are passed unchanged.
      const bool deux = page.direction == 2;
      eq += toHTML(e.equivalent) + " (" + entier(e.count) + ") :  " +
            liens.listeidseg_string(deux ? motEq : motEntree, deux ? motEntree : motEq, e.segmentIds);
      if (k + 1 < tries.size()) eq += "<br/>";
    }
    // An entry whose first equivalent already misses a threshold gets no row at all.
    if (eq.empty()) continue;
    if (html)
      sortie.ecrire("<tr><td class=\"source\">" + toHTML(key) + "</td><td class=\"target\">" + eq + "</td></tr>\n");
    else
      sortie.ecrire(key + "\t" + eq + "\n");
  }
  db_ferme(g, kDbAlignement);
  return true;
}

// The frame name "bitext" is a contract with the links, which use it both as their target and in
// parent.bitext.h. Both pages must be bare file names, because partieUrl without chemin turns "/"
// into "%2F".
std::string pageCadres(std::string_view pageLexique, std::string_view pageBitexte) {
  std::string f = "<html>\n<head>\n<title>Lexique avec bi-texte</title>\n</head>\n";
  f += "<frameset rows=\"70%,*\" framespacing=\"0\" border=\"1\">\n";
  f += "  <frame src=\"" + toHTML(partieUrl(pageLexique)) + "\" name=\"lexique\"/>\n";
  f += "  <frame src=\"" + toHTML(partieUrl(pageBitexte)) + "\" name=\"bitext\" />\n";
  f += "</frameset>\n</html>\n";
  return f;
}

}  // namespace brivel
