#pragma once

// What every export writer shares: the formats, the cleaning and escaping of
// the values written into a file, the conversion into the export encoding and
// the writing of CR LF line ends.
//
// Writers build each header or record as one UTF-8 string with "\n" line
// ends, convert it once into the export encoding and write it: a value never
// reaches a file unconverted, and a record that fails writes nothing.

#include <initializer_list>
#include <memory>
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

// How a character that the export encoding cannot hold is written: in the
// markup formats as a character reference, which keeps it; in plain text,
// which has none, it makes the file fail when it is closed, naming the first
// such character and their count, rather than stand there as another one.
enum class HorsCodage { reference, refus };

// The characters of a text that the export encoding could not hold.
struct Absents {
  std::size_t nombre = 0;
  char32_t premier = 0;
};

// The UTF-8 text in the export encoding: "UTF-8" unchanged, "ISO-Latin-1" one
// byte per character. A character Latin-1 lacks is written "&#xHHHH;" when
// `hors` is HorsCodage::reference, otherwise "?" and counted in `absents`
// (when given). Fails for any other encoding.
[[nodiscard]] std::optional<std::string> versCodageExport(std::string_view codage, std::string_view utf8,
                                                          HorsCodage hors = HorsCodage::refus,
                                                          Absents* absents = nullptr);
// Whether the export can be written in that encoding.
bool codageExportConnu(std::string_view codage);

// Writes the text, every line break ("\n" or "\r\n") as the writer's line end.
void ecrireLignes(platform::TextWriter& w, std::string_view text);

// A file of an export while it is written: the one place where every export
// (the alignment with the side files of "txt12", the token links, the
// segmented documents, the merged alignments) creates, writes and closes its
// files. Lines end with CR LF.
// An export file is written under a temporary name beside the file it will
// be (platform::Replacement): only a file closed whole takes its place, so
// that an export cut by an error, a kill or a full disk never stands under
// the export's name, and an earlier export of that name stays as it was.
class FichierExport {
 public:
  // Creates the file, open on the symbol and registered while it is written;
  // `hors` says how the text written to it through ecrireConverti or
  // convertir writes a character outside the export encoding. Throws
  // platform::PlatformError when it cannot be created.
  FichierExport(EtatFondation& g, std::string nom, HorsCodage hors, std::string_view symbole = kSymboleSortie);
  // A file that was not closed (an error on the way) is given up.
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
  // The UTF-8 text converted into the export encoding as ecrireConverti
  // writes it, for a record written whole or not at all.
  [[nodiscard]] std::optional<std::string> convertir(std::string_view utf8, std::string_view codage);

  // Closes the whole file and puts it in its place; false (after a log line
  // naming the file and the reason, nothing new left) when something written
  // to it did not reach it or it cannot take its place. A second close does
  // nothing and succeeds.
  [[nodiscard]] bool fermer();
  // Closes the whole file, ready to take its place at fermer(); false as
  // fermer() when something written to it did not reach it.
  [[nodiscard]] bool sceller();
  // Gives the file up: nothing new is left, an earlier file stays.
  void abandonner();
  // fermer() for a whole file, abandonner() for one that is not; whether
  // the file now stands whole in its place.
  [[nodiscard]] bool terminer(bool complet);

 private:
  enum class Etat { ouvert, scelle, ferme };
  EtatFondation& g_;
  std::string nom_;
  std::string symbole_;
  Etat etat_ = Etat::ferme;
  std::unique_ptr<platform::Replacement> scelle_;
  HorsCodage hors_;
  Absents absents_;
  std::string codageAbsents_;  // the encoding that lacked them
};

// The files of one export (null entries skipped), all terminated as one: a
// whole export has each sealed, then each put in its place; one that is not
// whole, or a file of which fails, leaves none of its files new. Whether all
// of them now stand whole in their places.
[[nodiscard]] bool terminerEnsemble(std::initializer_list<FichierExport*> fichiers, bool complet);

// The strings in list notation: "[", each string in double quotes with a
// line feed written \n, a carriage return \r, a double quote or a backslash
// preceded by a backslash, joined by "," without blanks, "]".
std::string notationListe(const listechaine& liste);

// The language code of text k (1 or 2): the session value "Suffixe1" or
// "Suffixe2" without its first character; "" when absent.
std::string codeLangue(const EtatFondation& g, int k);

}  // namespace brivel
