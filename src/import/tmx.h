#pragma once

// Aligned bitexts: translation memories (TMX) read into the token and segment
// stores of both texts and the alignment store between them, in one pass.
//
// Every translation unit (tu) becomes one link; every variant (tuv) in the
// language of text 1 or of text 2 gives that text's segments. A variant's
// text is the text of its seg element only (its prop and note elements are
// metadata), with the spacing round inline elements kept and the native codes
// of bpt, ept, it, ph and ut left out; entities and character references are
// decoded. The segment join mark " ¤ " that the export writes between the
// sentences of one side separates segments again, so a TMX written by brivel
// reads back into the segments and links it was written from. A variant whose
// text is blank gives no segment: its side of the link stays empty.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/parametres.h"
#include "document/etat_entree.h"
#include "document/segmentation.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "import/importation.h"
#include "readers/lecture.h"

namespace brivel {


// The reading state of one bitext, beside the input module's own.
struct LectureTmx {
  bool dansSeg = false;      // between <seg> and </seg>
  std::uint32_t natif = 0;   // depth of native-code elements inside the seg
  std::string texte;         // raw text of the seg read so far
  // Segmentation parameters of the text that etat.paramsegmentation does not
  // hold at the moment (the two are swapped as the sides alternate).
  std::optional<ParamSegmentation> autresParams;
  int coteParams = 1;        // the text whose parameters etat holds
  std::uint32_t nbmots1 = 0, nbmots2 = 0;  // word tokens of each text
  std::uint32_t horsUnite = 0;             // seg elements found outside any tu
  // The root element of the file being read was opened, and closed.
  bool racineOuverte = false, racineFermee = false;
};

// The form lists of the sentences joined into one.
listechaine listesegment_segmentunifie(const std::vector<listechaine>& phrases);
listechaine listesegment_segmentunifie(std::vector<listechaine>&& phrases);  // the forms moved

// One tag of a TMX file. Fails only when a segment or a link cannot be
// written (the stores or their state missing: a caller's bug).
[[nodiscard]] bool traiterbalisetmx(EtatFondation& g, Textes& textes, EtatImport& etat, LectureTmx& l,
                                    const std::string& element, const std::string& attributs);

// Reads the current input as TMX to its end. A unit that no </tu> closes
// still gets its link. Fails when a tag handler failed. A file whose <tmx>
// element is never closed was cut short: it is logged and marked unusable.
[[nodiscard]] bool liretmx(EtatFondation& g, Textes& textes, EtatImport& etat, LectureTmx& l);

// Reads every file in order with the format and encoding of etat; a file
// that cannot be opened is logged and skipped. Fails when a reading step
// failed or a file proved no usable text.
[[nodiscard]] bool lirefichiersalignements(EtatFondation& g, Textes& textes, EtatImport& etat, LectureTmx& l,
                                           const listechaine& fichiers);

// Loads an aligned bitext: fichiers read in format (only "tmx" holds both
// texts and their links) and encoding ("UTF-8", "UTF-16", "ISO-Latin-1"),
// into "_Token<suffixe>.dat" and "_Segment<suffixe>.dat" of each text and
// "_Alignement.dat", all under the run prefix, with the counts of each text
// in the statistics store (which must be open). suffixe1 and suffixe2 are
// ".en", ".fr"...: their language codes choose the side of each variant.
// specCle names the token index-key attributes ("orth").
// Fails, leaving none of these stores behind, when a suffix has no language
// code, a store is already open, or either text ends with fewer than two
// segments or two word tokens ("Fichier vide ou illisible !").
[[nodiscard]] bool lireAlignement(EtatFondation& g, Textes& textes, const ParametresAlignement& p,
                                  const listechaine& fichiers, std::string_view format, std::string_view encodage,
                                  std::string_view suffixe1, std::string_view suffixe2, std::string_view specCle);

}  // namespace brivel
