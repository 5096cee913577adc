#pragma once

// What every export writer shares: the formats, the cleaning and escaping of
// the values written into a file, the conversion into the export encoding and
// the writing of CR LF line ends.
//
// Writers build each header or record as one UTF-8 string with "\n" line
// ends, convert it once into the export encoding and write it: a value never
// reaches a file unconverted, and a record that fails writes nothing.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/platform.h"

namespace brivel {

// File symbols of the export file and of the two side files of "txt12".
inline constexpr std::string_view kSymboleSortie = "output";
inline constexpr std::string_view kSymboleTexte1 = "text1";
inline constexpr std::string_view kSymboleTexte2 = "text2";

// The formats of the alignment export (their table: export/formats.h).
enum class FormatExport { cesalign, html, tmx, full_tmx, txt, txt12, txt_corr, corresp, autre };

// The format of a keyword, compared exactly ("HTML" is no format).
FormatExport formatExport(std::string_view keyword);

// The text as well-formed UTF-8: each byte that does not begin a valid
// sequence becomes U+FFFD. With `xml`, the characters that XML 1.0 forbids
// (C0 controls other than TAB, LF and CR; U+FFFE, U+FFFF) are dropped.
std::string utf8Propre(std::string_view text, bool xml);
// Appends utf8Propre(text, xml) to out.
void ajouteUtf8Propre(std::string& out, std::string_view text, bool xml);

// Appends the value escaped for XML or HTML content and double-quoted
// attributes: cleaned, then "&", '"', "<" and ">" escaped.
void ajouteEchappe(std::string& out, std::string_view utf8);
// Appends the value for a plain-text export: cleaned, otherwise unchanged.
void ajouteBrut(std::string& out, std::string_view utf8);

// A name typed by the user (a file name, an option value): kept as UTF-8 when
// it is valid UTF-8, else read as ISO-Latin-1 (the bytes of a Latin-1 system).
std::string nomEnUtf8(std::string_view name);

// The UTF-8 text in the export encoding: "UTF-8" unchanged, "ISO-Latin-1" one
// byte per character, the replacement byte for a character Latin-1 lacks.
// Fails for any other encoding.
[[nodiscard]] std::optional<std::string> versCodageExport(std::string_view codage, std::string_view utf8);
// Whether the export can be written in that encoding.
bool codageExportConnu(std::string_view codage);

// Writes the text, every line break ("\n" or "\r\n") as the writer's line end.
void ecrireLignes(platform::TextWriter& w, std::string_view text);

// A file of an export while it is written: the one place where every export
// (the alignment with the side files of "txt12", the token links, the
// segmented documents, the merged alignments) creates, writes and closes its
// files. Lines end with CR LF.
class FichierExport {
 public:
  // Creates (or empties) the file, open on the symbol and registered while
  // it is written. Throws platform::PlatformError when it cannot be created.
  FichierExport(EtatFondation& g, std::string nom, std::string_view symbole = kSymboleSortie);
  // A file that was not closed (an error on the way) is closed as it stands.
  ~FichierExport();
  FichierExport(const FichierExport&) = delete;
  FichierExport& operator=(const FichierExport&) = delete;

  const std::string& nom() const { return nom_; }
  EtatFondation& g() const { return g_; }

  // Writes text that is already in the export encoding, every line break
  // ("\n" or "\r\n") as the file's line end.
  void ecrire(std::string_view texte);
  // Writes UTF-8 text converted into the export encoding; fails, writing
  // nothing, for an encoding other than "UTF-8" and "ISO-Latin-1".
  [[nodiscard]] bool ecrireConverti(std::string_view utf8, std::string_view codage);

  // Closes the file, written as it stands; false when something written to
  // it did not reach it. A second close does nothing and succeeds.
  [[nodiscard]] bool fermer();

 private:
  EtatFondation& g_;
  std::string nom_;
  std::string symbole_;
  bool ouvert_ = false;
};

// The strings in list notation: "[", each string in double quotes with a
// line feed written \n, a carriage return \r, a double quote or a backslash
// preceded by a backslash, joined by "," without blanks, "]".
std::string notationListe(const listechaine& liste);

// The language code of text k (1 or 2): the session value "Suffixe1" or
// "Suffixe2" without its first character; "" when absent.
std::string codeLangue(const EtatFondation& g, int k);

}  // namespace brivel
