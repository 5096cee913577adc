// The segmented-document exports.

#include "export/segments.h"

#include <algorithm>
#include <optional>
#include <span>

#include "document/stores.h"
#include "export/ecriture.h"
#include "foundation/log.h"
#include "foundation/tools.h"
#include "foundation/unicode.h"

namespace brivel {

namespace {

// The value decides three things: cesana and txs have opening and closing lines, cesana2 and txs
// write one tok element per token, and txt is written unescaped. Any other name falls under autre,
// with escaped words on one line and no lines around the segments.
enum class FormatSegment { cesana, txs, cesana2, txt, autre };

FormatSegment formatSegment(std::string_view f) {
  if (f == "cesana") return FormatSegment::cesana;
  if (f == "txs") return FormatSegment::txs;
  if (f == "cesana2") return FormatSegment::cesana2;
  if (f == "txt") return FormatSegment::txt;
  return FormatSegment::autre;
}

// The plain-text form is not markup: its values are written as they are.
void ajouteValeur(std::string& out, std::string_view v, FormatSegment f) {
  if (f == FormatSegment::txt)
    ajouteBrut(out, v);
  else
    ajouteEchappe(out, v);
}

// An attribute value: escaped, and the blanks that a parser would turn
// into spaces kept as character references.
void ajouteValeurAttribut(std::string& out, std::string_view v) {
  // Marks where this value begins, so that text already in out is neither tested nor rewritten.
  const std::size_t debut = out.size();
  ajouteEchappe(out, v);
  if (std::none_of(out.begin() + static_cast<std::ptrdiff_t>(debut), out.end(),
                   [](char c) { return c == '\t' || c == '\n' || c == '\r'; }))
    return;
  const std::string e = out.substr(debut);
  // The value is rewritten from its escaped form. Putting the references in before the escaping
  // would expose their own "&" to it.
  out.resize(debut);
  for (char c : e) {
    if (c == '\t')
      out += "&#9;";
    else if (c == '\n')
      out += "&#10;";
    else if (c == '\r')
      out += "&#13;";
    else
      out += c;
  }
}

bool debutNomXml(unsigned char c) {
  // Every byte from 0x80 up is accepted, so a UTF-8 letter outside ASCII passes without being
  // decoded. The parameter must be unsigned for that comparison to work.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
bool nomXml(std::string_view n) {
  // Digits, "-" and "." are allowed after the first byte but not as the first: "a-2" is a name,
  // "2a" is not.
  if (n.empty() || !debutNomXml(static_cast<unsigned char>(n[0]))) return false;
  for (unsigned char c : octets(n))
    if (!debutNomXml(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  return true;
}

// The items of the tokens of one segment, as views: into the segment's
// record when the export reads it, into the tokens otherwise. A token is
// the run [debuts[i], debuts[i + 1]) of items.
struct ItemVu {
  // An item that is not a pair keeps its place with paire false and empty views, because
  // ajouteXmlAttr stops at it while element passes over it.
  std::string_view attr, valeur;
  bool paire = true;
};
struct TokensVus {
  std::vector<ItemVu> items;
  // Holds one entry more than there are tokens, once vider has set the leading 0. Two tokens of 2
  // and 3 items give {0, 2, 5}, and token(1) is then items 2 to 4.
  std::vector<std::size_t> debuts;
  std::size_t taille() const { return debuts.empty() ? 0 : debuts.size() - 1; }
  std::span<const ItemVu> token(std::size_t i) const {
    // There is no bounds check: i must be below taille(). The span points into items and stops
    // being valid when items grows or is cleared.
    return std::span<const ItemVu>(items).subspan(debuts[i], debuts[i + 1] - debuts[i]);
  }
  void vider() {
    // Clearing keeps the vectors' capacity, so one TokensVus can serve a whole export without
    // allocating again for each segment.
    items.clear();
    debuts.assign(1, 0);
  }
  // Closes the current token at the present end of items. It must also be called for a token
  // without items, or the later tokens would shift.
  void finToken() { debuts.push_back(items.size()); }
};

// Views into the tokens, which must outlive them.
TokensVus vusDe(std::span<const Token> tokens) {
  TokensVus v;
  v.vider();
  for (const Token& t : tokens) {
    for (Token::Item it : t) {
      if (it.isPair())
        v.items.push_back({it.attr(), it.value(), true});
      else
        v.items.push_back({{}, {}, false});
    }
    v.finToken();
  }
  return v;
}

std::optional<std::string_view> element(std::string_view nom, std::span<const ItemVu> token) {
  // The first pair with this name wins when the name occurs twice.
  for (const ItemVu& it : token)
    if (it.paire && it.attr == nom) return it.valeur;
  return std::nullopt;
}

void ajouteXmlAttr(std::string& out, std::span<const ItemVu> token) {
  bool premier = true;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const ItemVu& it = token[i];
    // Nothing after the first item that is not a pair is written as an attribute.
    if (!it.paire) break;
    // The pair named "aaa" and names that XML would refuse are dropped. Items aaa=x, id=t1, cat=N,
    // id=t2 come out as id="t1" cat="N".
    if (it.attr == "aaa" || !nomXml(it.attr)) continue;
    // An element cannot hold one attribute twice: the first is kept.
    bool deja = false;
    for (std::size_t j = 0; j < i && !deja; ++j) deja = token[j].attr == it.attr;
    if (deja) continue;
    // The blank depends on what was written and not on i, so dropped items leave no stray blanks.
    if (!premier) out += ' ';
    premier = false;
    out += it.attr;
    out += "=\"";
    ajouteValeurAttribut(out, it.valeur);
    out += '"';
  }
}

void ajouteTokens(std::string& out, const TokensVus& tokens, std::string_view format) {
  const FormatSegment f = formatSegment(format);
  if (f == FormatSegment::cesana2 || f == FormatSegment::txs) {
    for (std::size_t i = 0; i < tokens.taille(); ++i) {
      const auto t = tokens.token(i);
      const auto orth = element("orth", t);
      // A token without orth has no text to show and is left out, whatever the format. In cesana2
      // a token without id is left out too.
      if (!orth) continue;
      if (f == FormatSegment::cesana2) {
        const auto id = element("id", t);
        if (!id) continue;
        out += "\t\t<tok id=\"";
        ajouteValeurAttribut(out, *id);
        out += "\">";
      } else {
        out += "\t\t<tok ";
        // All usable pairs become attributes here, orth included, and the word is written again as
        // the element's text.
        ajouteXmlAttr(out, t);
        out += '>';
      }
      ajouteEchappe(out, *orth);
      out += "</tok>\n";
    }
    return;
  }
  // Each word is followed by a blank, the last one too, so two tokens give "Le chat ".
  for (std::size_t i = 0; i < tokens.taille(); ++i)
    if (const auto orth = element("orth", tokens.token(i))) {
      ajouteValeur(out, *orth, f);
      out += ' ';
    }
  // The closing line of the segment follows on the same line, except in
  // the plain text.
  if (f == FormatSegment::txt) out += '\n';
}

using CodecSegment = store::RecordCodec<cellsegment>;

// Reads the id, the number and the token items of a segment record.
std::string_view lireSegment(const store::Store& s, store::Ref ref, std::uint32_t& num, TokensVus& tokens) {
  // The reader moves forward only, so fields must be taken in the order they were stored,
  // including those the export does not use. The returned id and the items are views into the
  // record, and tokens is emptied and refilled by each call.
  store::TermReader r(s.encoded(ref));
  r.beginCompound(CodecSegment::name, CodecSegment::arity);
  const std::string_view id = r.strView();
  num = r.u32();
  (void)r.u32();  // CumulPos
  tokens.vider();
  for (std::uint32_t n = r.beginList(); n > 0; --n) {
    for (std::uint32_t items = r.beginList(); items > 0; --items) {
      std::uint32_t a = r.beginList();
      // A pair is a list of exactly two strings. For any other length the strings are still read
      // one by one, or the next item would be read from the wrong position.
      if (a != 2) {
        for (; a > 0; --a) (void)r.strView();
        tokens.items.push_back({{}, {}, false});
        continue;
      }
      const std::string_view attr = r.strView();
      tokens.items.push_back({attr, r.strView(), true});
    }
    tokens.finToken();
  }
  return id;
}

// Writes the lines of one segment; false when they cannot be converted.
bool ecrireSegment(FichierExport& doc, std::string& tampon, std::string_view id, const TokensVus& tokens,
                   std::string_view format, std::string_view codage) {
  // The buffer belongs to the caller and is reused from segment to segment. The whole segment is
  // built in it before a single conversion call, whose result is this function's result.
  tampon.clear();
  tampon += "\t<s id=\"";
  ajouteValeur(tampon, id, formatSegment(format));
  tampon += "\">\n";
  ajouteTokens(tampon, tokens, format);
  tampon += "\t</s>\n";
  return doc.ecrireConverti(tampon, codage);
}

// Creates the file in `doc` and writes its opening lines; false (with a log
// line, the file closed) when it cannot be created or opened.
bool ouvrirDocument(EtatFondation& g, std::optional<FichierExport>& doc, const std::string& nom,
                    std::string_view format, std::string_view codage) {
  try {
    // Plain text has no character references, so txt refuses characters outside the encoding,
    // where the markup formats can write them as references.
    doc.emplace(g, nom, formatSegment(format) == FormatSegment::txt ? HorsCodage::refus : HorsCodage::reference);
  } catch (const platform::PlatformError& e) {
    writeLog(g, "Impossible de creer le fichier " + nom + " : " + e.what());
    return false;
  }
  if (!ecriredebutdefichiersegment(*doc, format, codage)) {
    writeLog(g, "L'en-tete de " + nom + " n'a pas pu etre ecrit.");
    // The file is given up here, so after a false return the caller leaves at once and must not
    // call fermerDocument.
    doc->abandonner();
    return false;
  }
  g.io.screen().line(format);
  return true;
}

bool fermerDocument(EtatFondation& g, FichierExport& doc, const std::string& nom, std::string_view format,
                    bool complet) {
  // The closing lines are written for an incomplete export too. terminer then takes the flag and
  // can itself turn the result to false.
  ecrirefindefichiersegment(doc, format);
  complet = doc.terminer(complet);
  g.io.selectScreen();
  if (!complet) writeLog(g, "L'export dans " + nom + " est incomplet.");
  return complet;
}

bool exportable(EtatFondation& g, std::string_view selecteur, std::string_view codage, const std::string& nom) {
  // Both tests come before the output file is created, so a refused export does not touch a file
  // already there.
  if (!codageExportConnu(codage)) {
    writeLog(g, "Codage d'export inconnu : " + std::string(codage) + ". " + nom + " n'est pas ecrit.");
    return false;
  }
  if (!g.stores.isOpen(selecteur)) {
    writeLog(g, "Le texte " + std::string(selecteur) + " n'est pas ouvert. " + nom + " n'est pas ecrit.");
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string_view> chercherelement(std::string_view nom, const Token& token) {
  // The same rule as element, applied to a stored token: items that are not pairs are passed over
  // and the first match is returned.
  for (Token::Item it : token)
    if (it.isPair() && it.attr() == nom) return it.value();
  return std::nullopt;
}

std::string token_xmlattr(const Token& token) {
  std::string out;
  // The token is viewed as a list of one, so that its attributes follow the same rules as those of
  // a txs export. The views end with this call, but out holds its own copy of the text.
  const TokensVus v = vusDe(std::span<const Token>(&token, 1));
  ajouteXmlAttr(out, v.token(0));
  return out;
}

void exporterlistetoken(std::string& out, const listetoken& tokens, std::string_view format) {
  ajouteTokens(out, vusDe(tokens), format);
}

bool ecriredebutdefichiersegment(FichierExport& doc, std::string_view format, std::string_view codage) {
  const FormatSegment f = formatSegment(format);
  // The formats without opening lines succeed here without codage being looked at.
  if (f != FormatSegment::cesana && f != FormatSegment::txs) return true;
  const auto cs = charset(codage);
  // The encoding is checked before anything is written, since the XML declaration must name the
  // one the segments are converted to.
  if (!cs || !codageExportConnu(codage)) return false;
  std::string h = "<?xml version=\"1.0\" encoding=\"";
  h += *cs;
  h += "\"?>\n";
  if (f == FormatSegment::cesana)
    h += "\n<!DOCTYPE cesAna PUBLIC \"-//CES//DTD cesAna//EN\" \"cesAna.dtd\">\n"
         "<cesAna version=\"1.5\" type=\"SENT TOK\">\n<chunklist>\n<chunk>\n";
  else
    h += "<txs>\n<chunklist>\n<chunk>\n";
  doc.ecrire(h);
  return true;
}

void ecrirefindefichiersegment(FichierExport& doc, std::string_view format) {
  // The elements closed here must mirror those opened by ecriredebutdefichiersegment. The other
  // formats opened none, so nothing is written for them.
  const FormatSegment f = formatSegment(format);
  if (f == FormatSegment::cesana)
    doc.ecrire("</chunk>\n</chunklist>\n</cesAna>\n");
  else if (f == FormatSegment::txs)
    doc.ecrire("</chunk>\n</chunklist>\n</txs>\n");
}

bool exporterDbSegment(EtatFondation& g, std::string_view selecteur, std::string_view fichier, std::string_view format,
                       std::string_view codage) {
  const std::string nom(fichier);
  if (!exportable(g, selecteur, codage, nom)) return false;
  const store::Store& s = g.stores.get(selecteur);
  std::optional<FichierExport> doc;
  if (!ouvrirDocument(g, doc, nom, format, codage)) return false;
  bool complet = true;
  std::string tampon;
  TokensVus tokens;
  std::uint32_t num = 0;
  try {
    for (std::optional<store::Ref> r = s.first(""); r;) {
      // The next record is looked up before this one is read, as having no successor is what marks
      // the sentinel.
      const std::optional<store::Ref> suivant = s.next(*r);
      // The last record is the end sentinel.
      if (!suivant) break;
      const std::string_view id = lireSegment(s, *r, num, tokens);
      // The segment "s0" is not exported. A segment that cannot be converted makes the export
      // incomplete but the walk goes on, whereas a record that cannot be read ends it through the
      // handler below.
      if (id != "s0" && !ecrireSegment(*doc, tampon, id, tokens, format, codage)) complet = false;
      r = suivant;
    }
  } catch (const store::StoreError& e) {
    writeLog(g, "Un segment de " + std::string(selecteur) + " n'a pas pu etre lu : " + e.what());
    complet = false;
  } catch (const platform::PlatformError& e) {
    writeLog(g, "Erreur d'ecriture dans " + nom + " : " + e.what());
    complet = false;
  }
  return fermerDocument(g, *doc, nom, format, complet);
}

bool exporterdbsegmentmultiple2(EtatFondation& g, std::string_view selecteur, store::Index& index,
                                std::string_view base, std::string_view format, std::string_view codage,
                                std::string_view nomDoc, std::uint32_t premier, std::uint32_t dernier) {
  // The document's name keeps its own extension and the format is added in full: "out/",
  // "livre.txt" and "txs" give "out/livre.txt.txs".
  const std::string nom = std::string(base) + std::string(nomDoc) + "." + std::string(format);
  if (!exportable(g, selecteur, codage, nom)) return false;
  const store::Store& s = g.stores.get(selecteur);
  std::optional<FichierExport> doc;
  if (!ouvrirDocument(g, doc, nom, format, codage)) return false;
  bool complet = true;
  std::string tampon;
  TokensVus tokens;
  std::uint32_t num = 0;
  try {
    // The search sets the position from which index.next() goes on, so nothing else may move this
    // index during the loop. If premier has no key the loop does not run, and the file holds just
    // its opening and closing lines, if the format has any.
    for (std::optional<store::Ref> r = index.search(cleNumSegment(premier)); r;) {
      const std::string_view id = lireSegment(s, *r, num, tokens);
      // dernier is included. Stopping at the first larger number relies on the index giving its
      // keys in rising order of segment number.
      if (num > dernier) break;
      // Advancing before the write shows whether this record is the last. id and tokens still
      // refer to the record just read.
      r = index.next();
      // The last key is the end sentinel's.
      if (!r) break;
      if (id != "s0" && !ecrireSegment(*doc, tampon, id, tokens, format, codage)) complet = false;
    }
  } catch (const store::StoreError& e) {
    writeLog(g, "Un segment de " + std::string(selecteur) + " n'a pas pu etre lu : " + e.what());
    complet = false;
  } catch (const platform::PlatformError& e) {
    writeLog(g, "Erreur d'ecriture dans " + nom + " : " + e.what());
    complet = false;
  }
  return fermerDocument(g, *doc, nom, format, complet);
}

bool exporterDbSegmentMultiple(EtatFondation& g, std::string_view selecteur, store::Index& index, std::string_view base,
                               std::string_view format, std::string_view codage,
                               const std::vector<DocumentTexte>& documents) {
  // One failed document makes the result false, but the rest are still exported. An empty list
  // gives true.
  bool tous = true;
  for (const DocumentTexte& d : documents)
    if (!exporterdbsegmentmultiple2(g, selecteur, index, base, format, codage, d.nom, d.premier, d.dernier))
      tous = false;
  return tous;
}

}  // namespace brivel
