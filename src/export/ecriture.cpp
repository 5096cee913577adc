/*
 * Cleans and escapes text values, converts finished records from UTF-8 to the export encoding, and
 * writes them to files that replace their targets only when whole. Text goes through a cleaning
 * function while a record is built, then through `convertir` or `ecrireConverti`, and
 * `ecrireLignes` gives it the file's line ends. A `FichierExport` moves from open to sealed to
 * closed: characters the encoding lacks are counted on the way and decide at sealing whether the
 * file may be kept. The cleaners and the Latin-1 converter share one strict UTF-8 decoder.
 */
#include "export/ecriture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "foundation/log.h"
#include "foundation/tools.h"
#include "foundation/wrappers.h"
#include "foundation/unicode.h"

namespace brivel {

namespace {

// Length of the valid UTF-8 sequence at pos and its code point; 0 when the
// byte there begins none (overlong forms and surrogates included).
std::size_t sequenceUtf8(std::string_view s, std::size_t pos, char32_t& cp) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(pos);
  std::size_t len;
  char32_t min;
  // The first byte gives the length, its own payload bits and the smallest code point that length
  // may carry. C3 A9 starts with cp = 3 and ends as (3 << 6) | 0x29 = 0xE9; C0 80 would give 0,
  // below 0x80, and is refused as overlong.
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(pos + i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(pos + i) & 0x3F);
  }
  if (cp < min || cp > kMaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool interditXml(char32_t cp) {
  return (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) || cp == 0xFFFE || cp == 0xFFFF;
}

}  // namespace

// Each pass copies an ASCII run, then handles the one character that stopped it: a control XML
// forbids, a multi-byte sequence or a stray byte.
void ajouteUtf8Propre(std::string& out, std::string_view s, bool xml) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    // Runs of plain ASCII are copied in one go.
    std::size_t j = i;
    while (j < n) {
      const auto c = static_cast<unsigned char>(s[j]);
      if (c >= 0x80 || (xml && c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)) break;
      ++j;
    }
    out.append(s.substr(i, j - i));
    i = j;
    if (i >= n) break;
    char32_t cp = 0;
    const std::size_t len = sequenceUtf8(s, i, cp);
    if (len == 0) {
      appendUTF8(out, kReplacementChar);
      // Advancing by one byte lets decoding resume at the next possible start, so a three-byte
      // sequence cut to E2 82 gives two U+FFFD.
      ++i;
      continue;
    }
    if (!(xml && interditXml(cp))) out.append(s.substr(i, len));
    i += len;
  }
}

std::string utf8Propre(std::string_view text, bool xml) {
  std::string out;
  out.reserve(text.size());
  ajouteUtf8Propre(out, text, xml);
  return out;
}

void ajouteEchappe(std::string& out, std::string_view utf8) {
  // Cleaned first: nothing is left for the escaping to turn into blanks.
  bool aEchapper = false;
  // Nothing is appended to `out` before the scan ends, so a byte found late can still send the
  // whole value through cleaning without duplicating its beginning.
  for (unsigned char c : octets(utf8)) {
    if (c >= 0x80 || c < 0x20) {
      out += toHTML(utf8Propre(utf8, true));
      return;
    }
    if (c == '&' || c == '"' || c == '<' || c == '>') aEchapper = true;
  }
  // Most values (ids, plain words) have nothing to escape: copied as they are.
  if (aEchapper)
    out += toHTML(utf8);
  else
    out.append(utf8);
}

void ajouteBrut(std::string& out, std::string_view utf8) { ajouteUtf8Propre(out, utf8, false); }

std::string nomEnUtf8(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    char32_t cp = 0;
    const std::size_t len = sequenceUtf8(name, i, cp);
    // One invalid byte has the whole name reread as Latin-1, never a part of it; a Latin-1 name
    // whose bytes happen to form valid UTF-8 is kept as it is.
    if (len == 0) return strISO2StrUTF8(name);
    i += len;
  }
  return std::string(name);
}

// These are the two encodings `versCodageExport` accepts, compared exactly; the two functions must
// change together.
bool codageExportConnu(std::string_view codage) { return codage == kUTF8 || codage == kISOLatin1; }

namespace {

std::string versLatin1(std::string_view utf8, HorsCodage hors, Absents* absents) {
  std::string out;
  out.reserve(utf8.size());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i;
    while (j < n && static_cast<unsigned char>(utf8[j]) < 0x80) ++j;
    out.append(utf8.substr(i, j - i));
    i = j;
    if (i >= n) break;
    char32_t cp = 0;
    std::size_t len = sequenceUtf8(utf8, i, cp);
    if (len == 0) {
      // Writers clean their values first: a stray byte is no character.
      cp = kReplacementChar;
      len = 1;
    }
    i += len;
    // Code points below 0x100 have the same value as their Latin-1 byte. U+20AC is beyond them and
    // becomes "&#x20AC;", or "?" plus one in the count.
    if (cp < 0x100) {
      out += static_cast<char>(cp);
    } else if (hors == HorsCodage::reference) {
      char ref[16];
      std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(cp));
      out += ref;
    } else {
      out += '?';
      // The increment runs only when a counter was given, and the test on its old value keeps the
      // first character only.
      if (absents && absents->nombre++ == 0) absents->premier = cp;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> versCodageExport(std::string_view codage, std::string_view utf8, HorsCodage hors,
                                            Absents* absents) {
  if (codage == kUTF8) return std::string(utf8);
  if (codage == kISOLatin1) return versLatin1(utf8, hors, absents);
  return std::nullopt;
}

void ecrireLignes(platform::TextWriter& w, std::string_view s) {
  std::size_t debut = 0;
  for (std::size_t p = s.find('\n'); p != std::string_view::npos; p = s.find('\n', debut)) {
    std::size_t fin = p;
    // The bound on `debut` keeps an empty line from looking at the previous line's bytes. "a\r\nb"
    // gives "a", a line end, then "b" without one; a CR not followed by LF is written unchanged.
    if (fin > debut && s[fin - 1] == '\r') --fin;
    w.write(s.substr(debut, fin - debut));
    w.newline();
    debut = p + 1;
  }
  if (debut < s.size()) w.write(s.substr(debut));
}

FichierExport::FichierExport(EtatFondation& g, std::string nom, HorsCodage hors, std::string_view symbole)
    : g_(g), nom_(std::move(nom)), symbole_(symbole), hors_(hors) {
  g_.io.open(symbole_, nom_, platform::FileMode::replace, platform::LineEnd::crlf);
  // Set only once the open has succeeded, since an open state means there is a symbol to close and
  // unregister.
  etat_ = Etat::ouvert;
  if (std::find(g_.file_ouverts.begin(), g_.file_ouverts.end(), symbole_) == g_.file_ouverts.end())
    g_.file_ouverts.emplace_back(symbole_);
}

FichierExport::~FichierExport() {
  try {
    abandonner();
  } catch (...) {
    // Nothing may leave a destructor; the file is given up as far as it could be.
  }
}

void FichierExport::ecrire(std::string_view texte) { ecrireLignes(g_.io.writer(symbole_), texte); }

bool FichierExport::ecrireConverti(std::string_view utf8, std::string_view codage) {
  if (codage == kUTF8) {
    ecrire(utf8);
    return true;
  }
  const std::optional<std::string> converti = convertir(utf8, codage);
  if (!converti) return false;
  ecrire(*converti);
  return true;
}

std::optional<std::string> FichierExport::convertir(std::string_view utf8, std::string_view codage) {
  const std::size_t avant = absents_.nombre;
  std::optional<std::string> converti = versCodageExport(codage, utf8, hors_, &absents_);
  // The count only grows, so a difference means this very call met a character the encoding lacks;
  // the log line of `sceller` needs that encoding's name.
  if (absents_.nombre != avant) codageAbsents_ = std::string(codage);
  return converti;
}

bool FichierExport::sceller() {
  if (etat_ != Etat::ouvert) return true;
  // Marked closed before any step that can fail, so that a later `abandonner` or the destructor
  // does not close the symbol a second time. Only a successful seal moves the state on to
  // `scelle`.
  etat_ = Etat::ferme;
  std::erase(g_.file_ouverts, symbole_);
  // Unrepresentable characters are judged here, not at each write: the records were written with
  // "?" and the file is refused as a whole.
  if (absents_.nombre > 0) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(absents_.premier));
    std::string lettre;
    appendUTF8(lettre, absents_.premier);
    writeLog(g_, "Le fichier " + nom_ + " n'est pas ecrit : " + std::to_string(absents_.nombre) +
                     " caractere(s) que le codage " + codageAbsents_ + " ne represente pas, le premier " + code +
                     " \"" + lettre + "\".");
    g_.io.close(symbole_);
    return false;
  }
  try {
    scelle_ = g_.io.seal(symbole_);
  } catch (const platform::PlatformError& e) {
    writeLog(g_, "Le fichier " + nom_ + " n'a pas pu etre ecrit : " + e.what() + ".");
    return false;
  }
  etat_ = Etat::scelle;
  return true;
}

bool FichierExport::fermer() {
  if (!sceller()) return false;
  if (etat_ != Etat::scelle) return true;
  etat_ = Etat::ferme;
  // Moved into a local, the replacement is released on return whether or not publishing succeeded.
  const std::unique_ptr<platform::Replacement> fichier = std::move(scelle_);
  try {
    fichier->publish();
  } catch (const platform::PlatformError& e) {
    writeLog(g_, "Le fichier " + nom_ + " n'a pas pu etre ecrit : " + e.what() + ".");
    return false;
  }
  return true;
}

// An open file still holds its symbol and must close it; a sealed one has already given it up and
// only drops its replacement. On a closed file this does nothing, so it can be repeated.
void FichierExport::abandonner() {
  if (etat_ == Etat::ouvert) {
    std::erase(g_.file_ouverts, symbole_);
    g_.io.close(symbole_);
  }
  etat_ = Etat::ferme;
  scelle_.reset();
}

bool FichierExport::terminer(bool complet) { return terminerEnsemble({this}, complet); }

bool terminerEnsemble(std::initializer_list<FichierExport*> fichiers, bool complet) {
  bool ok = complet;
  // Every file is whole before the first takes its place.
  for (FichierExport* f : fichiers)
    if (f && ok) ok = f->sceller();
  for (FichierExport* f : fichiers) {
    if (!f) continue;
    // `fermer` finds the file already sealed and only publishes it. If sealing failed for one
    // file, those sealed before it and those still open are all given up.
    if (ok)
      ok = f->fermer();
    else
      f->abandonner();
  }
  return ok;
}

std::string notationListe(const listechaine& liste) {
  std::string s = "[";
  for (std::size_t i = 0; i < liste.size(); ++i) {
    if (i) s += ',';
    s += '"';
    // Going byte by byte is enough: the escaped characters are ASCII and never occur inside a
    // multi-byte UTF-8 sequence. An empty list gives [].
    for (char c : liste[i]) {
      switch (c) {
        case '\n':
          s += "\\n";
          break;
        case '\r':
          s += "\\r";
          break;
        case '"':
        case '\\':
          s += '\\';
          s += c;
          break;
        default:
          s += c;
      }
    }
    s += '"';
  }
  return s + "]";
}

std::string codeLangue(const EtatFondation& g, int k) {
  const std::string* v = g.session.find(k == 1 ? "Suffixe1" : "Suffixe2");
  // The empty test is needed because `substr(1)` throws on an empty string. A value ".fr" gives
  // "fr".
  if (!v || v->empty()) return "";
  return v->substr(1);
}

}  // namespace brivel
