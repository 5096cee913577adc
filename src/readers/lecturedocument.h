#pragma once

// Reading one text of a run into its token store and segment store: the
// text's input files are read one after the other by the reader of their
// format, a document that yields too little to align is refused, and the
// complete stores are saved under the run prefix with their counts in the
// statistics store. A stored pair (format "dat") is accepted as it is.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "config/parametres.h"
#include "document/etat_entree.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "readers/lecture.h"

namespace brivel {

// Selector and name of the structure store of html input.
inline constexpr std::string_view kDbStructure = "dbstructure";
std::string nomDbStructure(std::string_view suffixe);  // "_Structure" + suffix + ".dat"

// Reads one text. files: its input files in reading order; format: "txt",
// "ttg", "txs", "ces", "xip", "xml", "html" or "dat"; encoding: "UTF-8",
// "ISO-Latin-1" or "UTF-16"; suffixe: the text's suffix (".en", "1"...);
// specCle: the index-key attributes ("orth"); parametresXml: container tags,
// segmentation tag, id attribute, internal segmentation, token tag;
// balisesPreal: pre-alignment element names separated by blanks; p: the
// run's parameters, of which LongueurEnCar says what the running positions
// of the segments count. The reader state is emptied first, so that each
// text starts clean.
[[nodiscard]] bool lireDocument(EtatFondation& g, const ParametresAlignement& p, EtatLecture& etat,
                                const listechaine& fichiers, std::string_view format, std::string_view encodage,
                                std::string_view suffixe, std::string_view specCle, const listechaine& parametresXml,
                                std::string_view balisesPreal);

// Adds to the statistics store `vers` the counts that the reading of the
// text of that suffix put in `de`, in the order the reading adds them.
void reporterStats(const store::Store& de, store::Store& vers, std::string_view suffixe);

// Two or more files set `plusieursfichiers` (ids then carry the file name).
void setplusieursfichiers(EtatEntree& etat, const listechaine& fichiers);

// The loop over the input files of one text, or of one bitext, in order: a
// file that exists and opens becomes the current input on the symbol, named
// in `etat` (`name`: its short name, `fichier`: the name given) while
// `lireUn`(the name given) reads it, then is closed; one that cannot be
// opened is logged ("Operation annulee : impossible d'ouvrir le fichier "
// and its name) and skipped. Fails at the first file that `lireUn` refuses,
// without reading the files after it.
[[nodiscard]] bool lireFichiersEntree(EtatFondation& g, EtatEntree& etat, const listechaine& fichiers,
                                      std::string_view symbole,
                                      const std::function<bool(const std::string& fichier)>& lireUn);

// Reads every file in order into the open stores `dbtoken` and `dbsegment`:
// each readable file gets its "nomDeFichier" record [name, first segment
// number]; a file that cannot be opened is logged and skipped. Fails, at the
// first file that proves no usable text (binary, cut short), without reading
// the others: the text is to be refused whole.
[[nodiscard]] bool lirefichiers(EtatFondation& g, EtatLecture& etat, const listechaine& fichiers);

// The name when shorter than 32 bytes, else its first 14 bytes, ".." and its
// last 15.
std::string compactname(std::string_view nom);

// The file name less its last two extensions: bovary.en.txt gives bovary.
std::string nomCourt(std::string_view fichier);

// Succeeds when both counts exceed 1. Otherwise logs "Fichier vide ou
// illisible !", closes the document's stores, deletes the memory image
// nomImage (when given) and fails.
[[nodiscard]] bool verifiernbseg(EtatFondation& g, EtatLecture& etat, std::uint32_t nbSeg, std::uint32_t nbOcc,
                                 std::string_view nomImage);

// The token store that belongs to a stored segment store: the first
// "Segment" of the file name replaced by "Token" (_Segment.en.dat), else its
// last ".seg." by ".tok." (the copies kept with -save_dat:
// bovary.seg.en.dat). The folder is kept as it is. A name holding neither is
// given back unchanged.
std::string nomTokenDeSegment(std::string_view fichierSegment);

}  // namespace brivel
