#pragma once

// The export of an alignment store: cesalign, html, tmx, full_tmx, txt,
// txt12, txt_corr and corresp, in UTF-8 or ISO-Latin-1.
//
// Export files end every line with CR LF. Every value written into an XML or
// HTML file is escaped for its place and freed of the characters XML forbids;
// everything written is converted into the export encoding, a character that
// ISO-Latin-1 lacks becoming its replacement byte.

#include <string>
#include <string_view>

#include "foundation/globals.h"
#include "foundation/listtypes.h"

namespace brivel {

// Writes the export file in the format and encoding: a header, one record per
// link of the open store `dbalignement` from `premier` until `dernier` (or a
// link whose next link is itself) has been written, and a footer. "txt12"
// also writes the two side files base + Suffixe1/2 + extension. A record
// that cannot be written is logged with its link and the walk goes on.
// Fails, after a log line naming the file, when the export could not be
// created or was not written completely (a header, a record or a write that
// failed, an unknown format); the file then holds what could be written.
[[nodiscard]] bool exporterAlignement(Globals& g, std::string_view fichier, std::string_view format,
                                      std::string_view codage, store::Ref premier, store::Ref dernier);

// Writes the opening lines of the format to the open file `output`:
// langues are the language codes of the cesHeader (and L1 of the TMX
// header), type the link type ("sent", "tok"). Fails when the encoding cannot
// be used; what was written before the failure stays written.
[[nodiscard]] bool ecrireEnteteAlignement(Globals& g, std::string_view format, const listechaine& langues,
                                          std::string_view type, std::string_view codage);

// Writes the closing lines of the format to the open file `output` (nothing
// for the formats without footer).
void ecrireFindeFichierAlignement(Globals& g, std::string_view format);

// Writes the record of one link (its segment numbers in text 1 and text 2) to
// `output`, and for "txt12" to the side files `text1` and `text2`. The two
// sentinel links write nothing. Fails, writing nothing, for a format without
// records, an encoding that cannot be used, or a store that cannot be read.
// The segment stores `dbsegment1`, `dbsegment2` and their number indexes
// `treesegnum1`, `treesegnum2` must be open.
[[nodiscard]] bool exporterBinome(Globals& g, const listeentier& cote1, const listeentier& cote2,
                                  std::string_view format, std::string_view codage);

// prefixe + the id of the segment numbered cote[0]; "" for an empty side or a
// number the index does not hold.
std::string makeids(const store::Store& seg, store::Index& numIndex, const listeentier& cote,
                    std::string_view prefixe);

// "Filtrage source : " + requete1 when that query is recorded, else "" (and
// "Filtrage cible : " + requete2).
std::string lirerequete1(const Globals& g);
std::string lirerequete2(const Globals& g);

}  // namespace brivel
