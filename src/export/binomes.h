#pragma once

// Records of the export: what one export prepares once for all its links,
// and the writer of one link's record.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/texte.h"
#include "export/ecriture.h"
#include "export/etat_export.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"

namespace brivel {

class RechercheCorresp;


struct FormatAlignement;

// The files, stores, counts and codes that every record of one export reads.
struct ContexteBinome {
  ContexteBinome(EtatFondation& g_, const EtatExport& e, const FormatAlignement& d, std::string_view c,
                 FichierExport& s)
      : g(g_), etat(e), def(&d), codage(c), sortie(&s) {}
  EtatFondation& g;
  // The correspondence indexes of "txt_corr" and "corresp".
  const EtatExport& etat;
  const FormatAlignement* def;
  std::string codage;
  FichierExport* sortie;
  // The side files of "txt12".
  FichierExport* texte1 = nullptr;
  FichierExport* texte2 = nullptr;
  const store::Store* seg1 = nullptr;
  const store::Store* seg2 = nullptr;
  store::Index* num1 = nullptr;
  store::Index* num2 = nullptr;
  std::uint32_t nbseg1 = 0;
  std::string l1, l2;  // language codes of the TMX records ("und" when unknown)
  std::string tampon;  // the record being built, reused from link to link
  // The correspondence lookup of "txt_corr" and "corresp", made on their
  // first record.
  std::shared_ptr<RechercheCorresp> corresp;
};

// Nothing when the segment stores of both texts, their number indexes or the
// segment count of text 1 are missing.
[[nodiscard]] std::optional<ContexteBinome> preparerBinomes(EtatFondation& g, const Textes& textes,
                                                            const EtatExport& etat, std::string_view format,
                                                            std::string_view codage, FichierExport& sortie,
                                                            FichierExport* texte1, FichierExport* texte2);
// Writes the record of the link (nothing for a sentinel); fails, writing
// nothing, when it cannot be written. A store that cannot be read throws.
[[nodiscard]] bool ecrireBinome(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2);

}  // namespace brivel
