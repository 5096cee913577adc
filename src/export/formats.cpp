/*
 * Holds one constant row per export format and finds it by enum value or by keyword. The enum
 * lookup indexes the array directly, so it depends on the row order, which is checked at compile
 * time. The keyword lookup scans the rows and falls back to the last. Both return references into
 * the same constant array.
 */
#include "export/formats.h"

#include <array>
#include <cstddef>

namespace brivel {

namespace {

// Closes linkGrp, linkList and cesAlign, which enteteCesalign leaves open.
constexpr std::string_view kPiedCesalign = "\t</linkGrp>\n</linkList>\n\n</cesAlign>\n";
constexpr std::string_view kPiedHtml = "</table>\n</body>\n</html>\n";
constexpr std::string_view kPiedTmx = "</body>\n</tmx>\n";

// In the order of FormatExport; the unknown format last.
constexpr std::array<FormatAlignement, 9> kFormats{{
    {FormatExport::cesalign, "cesalign", enteteCesalign, enregistrementCesalign, kPiedCesalign, false, false, true},
    {FormatExport::html, "html", enteteHtml, enregistrementHtml, kPiedHtml, false, false, true},
    {FormatExport::tmx, "tmx", enteteTmx, enregistrementTmx, kPiedTmx, false, false, true},
    {FormatExport::full_tmx, "full_tmx", enteteFullTmx, enregistrementFullTmx, kPiedTmx, false, false, true},
    {FormatExport::txt, "txt", sansEntete, enregistrementTxt, "", false, false, false},
    {FormatExport::txt12, "txt12", banniere, enregistrementTxt12, "", true, false, false},
    {FormatExport::txt_corr, "txt_corr", banniere, enregistrementCorresp, "", false, true, false},
    {FormatExport::corresp, "corresp", banniere, enregistrementCorresp, "", false, true, false},
    {FormatExport::autre, "", banniere, nullptr, "", false, false, false},
}};

// A swapped row fails here, and so does a missing one: the array is then filled up with a zeroed
// row, whose format reads as cesalign (0) where 8 is due.
constexpr bool tableEnOrdre() {
  for (std::size_t k = 0; k < kFormats.size(); ++k)
    if (static_cast<std::size_t>(kFormats[k].format) != k) return false;
  return true;
}
static_assert(tableEnOrdre(), "the rows of the export formats follow FormatExport");

}  // namespace

const FormatAlignement& formatAlignement(FormatExport f) { return kFormats[static_cast<std::size_t>(f)]; }

const FormatAlignement& formatAlignement(std::string_view motCle) {
  // An empty keyword equals that of the autre row, but still reaches it only through the fallback.
  for (const FormatAlignement& f : kFormats)
    if (f.format != FormatExport::autre && f.motCle == motCle) return f;
  return kFormats.back();
}

FormatExport formatExport(std::string_view motCle) { return formatAlignement(motCle).format; }

}  // namespace brivel
