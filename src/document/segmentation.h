#pragma once

// Segmentation parameters of the text being read: the block separator of
// plain text, the sentence-ending characters, the abbreviations, the spacing
// characters and the characters allowed inside numbers. They come from
// param/segmentation<suffix>.txt under the program folder, else from
// param/segmentation.default.txt, else from the built-in values.
//
// The five values are always set together (a file is taken whole or not at
// all), so they live in one value, which also keeps the byte tables that the
// tokeniser tests on every character.

#include <array>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/etat.h"
#include "foundation/listtypes.h"


namespace brivel {

struct EtatEntree;

class ParamSegmentation {
 public:
  ParamSegmentation(std::string separepara, listechaine listeseparateurs, listechaine listeabreviations,
                    listechaine listeespacements, listechaine listeseparateursnum);

  // The built-in values.
  static const ParamSegmentation& parDefaut();

  const std::string& separepara() const { return separepara_; }
  const listechaine& listeseparateurs() const { return listeseparateurs_; }
  const listechaine& listeabreviations() const { return listeabreviations_; }
  const listechaine& listeespacements() const { return listeespacements_; }
  const listechaine& listeseparateursnum() const { return listeseparateursnum_; }

  // A byte whose one-byte string is in listeespacements.
  bool espacement(unsigned char c) const { return espacement_[c]; }
  // A byte whose one-byte string is in listeseparateursnum.
  bool separateurNum(unsigned char c) const { return separateurnum_[c]; }
  // Exact membership of a string in listeseparateurs.
  bool separateur(std::string_view s) const;
  // Whether listeseparateurs holds a string of several bytes at all (lets the
  // word reader skip the lookup for every accented letter).
  bool aSeparateurMultioctet() const { return multioctet_; }
  // Exact membership (case significant) in listeabreviations.
  bool abreviation(std::string_view mot) const;

 private:
  std::string separepara_;
  listechaine listeseparateurs_, listeabreviations_, listeespacements_, listeseparateursnum_;
  std::array<bool, 256> espacement_{};
  std::array<bool, 256> separateurnum_{};
  std::array<bool, 256> separateur1_{};
  std::vector<std::string> separateursTries_;  // sorted, for lookups
  std::vector<std::string> abreviationsTriees_;
  bool multioctet_ = false;
};

// The escape translation of listeEspacements items: exactly "\n", "\t" and
// "\s" become a newline, a tab and a blank; any other item stays as written.
listechaine listecarechap_listecar(const listechaine& items);

// Opens the first of the two files that exists; when neither does, logs the
// warning and opens nothing.
[[nodiscard]] std::unique_ptr<std::istream> openfileparamsegment(EtatFondation& g, const std::string& fichierLangue,
                                                                 const std::string& fichierDefaut);

// Parses a parameter file; nothing when a line is missing or a key line is
// malformed. Logs the "listeSeparateurs:" line as soon as that list is read.
[[nodiscard]] std::optional<ParamSegmentation> lireFichierParamSegmentation(EtatFondation& g, std::istream& in);

// Sets the parameters of the text of this suffix (".en", "1"...): from the
// language file, else the default file, else the built-in values. The folder
// is the session value RepertoireBrivel, joined to "param/..." directly (it
// ends with its separator). Always succeeds; the log says which fallback
// was taken.
void lireparamsegmentation(EtatEntree& etat, EtatFondation& g, std::string_view suffixe);

// Sets the built-in values / removes the values.
void assertParamSegParDefaut(EtatEntree& etat);
void retractParamSegParDefau(EtatEntree& etat);

}  // namespace brivel
