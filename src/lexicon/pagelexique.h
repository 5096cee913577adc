#pragma once

// The lexicon page or text file: its header, one row per entry, and the
// frame page that shows the lexicon page above the HTML bitext.
//
// Every value is escaped for where it goes: HTML text and attribute values
// as such, the page and fragment of a link as a URL, and the arguments of
// the highlighting call as JavaScript strings inside their attribute. The
// text file holds the words as they are.

#include <cstdint>
#include <string>
#include <string_view>

#include "document/texte.h"
#include "export/ecriture.h"
#include "foundation/etat.h"
#include "foundation/store.h"

namespace brivel {

struct PageLexique {
  std::string_view format;   // "html" or "txt"
  std::string bitexte;       // the bitext page name without folder ("" for txt)
  std::string_view motifSource;
  std::string_view motifCible;
  std::uint8_t direction = 1;
  double minCount = 0.0;
  double minShare = 0.0;
};

// Writes the header of the format; fails, writing nothing, for a format
// other than "html" and "txt".
[[nodiscard]] bool ecrireentetelexique(EtatFondation& g, FichierExport& sortie, const PageLexique& page);

// Writes one row per entry of the index, in key order. Reads the run's
// alignment store (its "index1") for the links; fails, writing no row, when
// it is missing.
[[nodiscard]] bool writedico(EtatFondation& g, const Textes& textes, FichierExport& sortie, const PageLexique& page,
                             store::Index& dico);

// The frame page: the lexicon page above, the bitext page below.
std::string pageCadres(std::string_view pageLexique, std::string_view pageBitexte);

// A file name or fragment in a URL: every byte but the unreserved ones
// (and, with `chemin`, the folder separator "/") percent-encoded.
std::string partieUrl(std::string_view s, bool chemin = false);

// A value as a JavaScript string between apostrophes: the apostrophe, the
// backslash, the double quote, angle brackets, the ampersand and control
// characters written as escapes.
std::string chaineJavaScript(std::string_view s);

}  // namespace brivel
