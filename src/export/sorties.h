#pragma once

// The export of an alignment store: cesalign, html, tmx, full_tmx, txt,
// txt12 and txt_corr, in UTF-8 or ISO-Latin-1.

#include <string_view>

#include "foundation/globals.h"

namespace brivel {

// Writes the export file in the format and encoding: a header, one record per
// link of the open store `dbalignement` from `premier` until `dernier` has
// been written, and a footer. Fails when nothing was written.
[[nodiscard]] bool exporterAlignement(Globals& g, std::string_view fichier, std::string_view format,
                                      std::string_view codage, store::Ref premier, store::Ref dernier);

}  // namespace brivel
