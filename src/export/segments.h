#pragma once

// The export of a segment store as a segmented document: cesAna ("cesana"),
// txs ("txs"), the bare segment and token elements of a cesAna body
// ("cesana2") or one line of text per segment ("txt"); whole, or one file
// per input document.
//
// Every segment is written as an s element with its id, then its tokens:
// cesana, txt and any other keyword write each token's form followed by one
// blank, on one line; txs writes one tok element per token with all its
// attributes; cesana2 one tok element per token with its id. Tokens without
// a form (markup) are not written, nor the two sentinel segments. Values are
// escaped for XML (plain for "txt") and converted into the export encoding,
// "UTF-8" or "ISO-Latin-1"; lines end with CR LF.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/sorties.h"
#include "foundation/etat.h"
#include "foundation/token.h"

namespace brivel {

// Writes the whole segment store open under the selector into the file.
// Fails, with a log line, for an encoding other than "UTF-8" and
// "ISO-Latin-1", a store that is not open, a file that cannot be created or
// is not written completely (no file is created in the first two cases).
[[nodiscard]] bool exporterDbSegment(EtatFondation& g, std::string_view selecteur, std::string_view fichier,
                                     std::string_view format, std::string_view codage);

// One file per document, base + name + "." + format, holding the segments
// of its range found through `index` (the store's number index "index1").
// Every document is written; fails when one of them could not be.
[[nodiscard]] bool exporterDbSegmentMultiple(EtatFondation& g, std::string_view selecteur, store::Index& index,
                                             std::string_view base, std::string_view format,
                                             std::string_view codage, const std::vector<DocumentTexte>& documents);
// The file of one document. A first number that the index does not hold
// gives a file with the header and the footer only.
[[nodiscard]] bool exporterdbsegmentmultiple2(EtatFondation& g, std::string_view selecteur, store::Index& index,
                                              std::string_view base, std::string_view format,
                                              std::string_view codage, std::string_view nom, std::uint32_t premier,
                                              std::uint32_t dernier);

// Appends the tokens of one segment in the form of the format (UTF-8).
void exporterlistetoken(std::string& out, const listetoken& tokens, std::string_view format);
// The attributes of a txs tok element: each pair as name="value", one blank
// between two, the value escaped (line breaks and tabs as character
// references, so that they read back as they are). Pairs named "aaa", pairs
// whose name is no XML name and repeated names are left out; an item that
// is not a pair ends the list.
std::string token_xmlattr(const Token& token);
// The value of the first pair named exactly `nom` (case matters).
[[nodiscard]] std::optional<std::string_view> chercherelement(std::string_view nom, const Token& token);

class FichierExport;

// The opening and closing lines of the format (nothing for the formats
// without them) to the document's file. The opening fails for an encoding
// that has no charset name or cannot be written.
[[nodiscard]] bool ecriredebutdefichiersegment(FichierExport& doc, std::string_view format,
                                               std::string_view codage);
void ecrirefindefichiersegment(FichierExport& doc, std::string_view format);

}  // namespace brivel
