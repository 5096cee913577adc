#pragma once

// Recognised language codes and the language found in a file name
// (NAME.LANG.EXT): the code gives each text its suffix (".en").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/etat.h"

namespace brivel {

// The file of the language list, read relative to the current folder first,
// then under the program folder.
inline constexpr std::string_view fichierListeLangues = "param/lang.list.txt";

// The 26 codes used when no list file can be read.
const std::vector<std::string>& listeLanguesIntegree();

// Parses the bracketed list ["ar","cs",...] of the first line of the list
// file; a leading byte-order mark and blanks between items are skipped, codes
// are stored in lower case. nullopt when the text is not such a list.
[[nodiscard]] std::optional<std::vector<std::string>> analyserListeLangues(std::string_view ligne);

// The language list `listelangues`: the list of the file, or the built-in
// list when the file is missing or malformed (a malformed file is logged).
[[nodiscard]] std::vector<std::string> lirelistelangues(EtatFondation& g);

// The language code in a file name, as written there (case kept): the first
// part of exactly two characters between two dots, read from the left, whose
// lower-case form is listed and which is followed by at least one more
// character. Only the name after the last folder separator is searched. No
// list (absent) recognises no code.
[[nodiscard]] std::optional<std::string> filename_langue(const std::optional<std::vector<std::string>>& listelangues,
                                                         std::string_view nom);

}  // namespace brivel
