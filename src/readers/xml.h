#pragma once

// The "xml" reader: segments and, optionally, tokens already marked up, with
// element names chosen by the user (-container_tag, -segmentation_tag,
// -id_attr, -internal_segmentation, -tokenization_tag), as the document
// store has set them in the reader state before the text is read.
//
// While a segment is open its text is kept whole, whatever inline elements
// it holds ("<s>Hello <b>big</b> world</s>" reads "Hello big world");
// entities are decoded in texts and ids. Without segment and token elements
// the text of a container runs on across the tags it holds and is cut into
// sentences at the container's tags and at a line break between two tags
// (block markup written one element a line). A segment, or a token, still
// open when its file ends is recorded there (with a log line), so nothing of
// one file leaks into the next file or the other text.

#include <string>

#include "document/etat_entree.h"
#include "foundation/etat.h"
#include "readers/lecture.h"

namespace brivel {

// One tag: element name lower-cased ("/" + name for a closing tag) and its
// attribute text. Fails on a segment closing tag with no open segment, and
// on a token closing tag with no open token or segment: the file's reading
// then ends.
[[nodiscard]] bool traiterbalise(EtatFondation& g, EtatLecture& etat, const std::string& element,
                                 const std::string& attributs);

// The reading loop of one "xml" file.
void lirexml(EtatFondation& g, EtatLecture& etat);
// End of an "xml" file: an open segment recorded, the reading state cleared.
void finxml(EtatFondation& g, EtatLecture& etat);

}  // namespace brivel
