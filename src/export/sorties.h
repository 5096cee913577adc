#pragma once

// The export of an alignment store: cesalign, html, tmx, full_tmx, txt,
// txt12, txt_corr and corresp, in UTF-8 or ISO-Latin-1.
//
// Export files end every line with CR LF. Every value written into an XML or
// HTML file is escaped for its place and freed of the characters XML forbids;
// everything written is converted into the export encoding, a character that
// ISO-Latin-1 lacks becoming its replacement byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/texte.h"
#include "export/etat_export.h"
#include "foundation/etat.h"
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
[[nodiscard]] bool exporterAlignement(EtatFondation& g, const Textes& textes, EtatExport& etat,
                                      std::string_view fichier, std::string_view format, std::string_view codage,
                                      store::Ref premier, store::Ref dernier);

class FichierExport;

// The two side files of a "txt12" export: base + suffix + extension for
// each text ("out.txt" with ".en" gives "out.en.txt"), the suffixes those of
// the texts (the session's Suffixe1 and Suffixe2): a missing or bare one
// becomes ".1" or ".2", and two equal ones get "1" and "2" after them, so
// that they name two files other than the export.
std::pair<std::string, std::string> fichiersCotesTxt12(std::string_view fichier, std::string suffixe1,
                                                       std::string suffixe2);

// Writes the opening lines of the format to the export file: langues are the
// language codes of the cesHeader (and L1 of the TMX header), type the link
// type ("sent", "tok"). Fails when the encoding cannot be used; what was
// written before the failure stays written.
[[nodiscard]] bool ecrireEnteteAlignement(EtatFondation& g, const EtatExport& etat, FichierExport& sortie,
                                          std::string_view format, const listechaine& langues, std::string_view type,
                                          std::string_view codage);

// Writes the closing lines of the format to the export file (nothing for the
// formats without footer); the screen is the current output afterwards.
void ecrireFindeFichierAlignement(FichierExport& sortie, std::string_view format);

// Writes the record of one link (its segment numbers in text 1 and text 2) to
// the export file, and for "txt12" to the side files `texte1` and `texte2`.
// The two sentinel links write nothing. Fails, writing nothing, for a format
// without records, an encoding that cannot be used, or a store that cannot
// be read. The segment stores `dbsegment1`, `dbsegment2` and their number
// indexes `treesegnum1`, `treesegnum2` must be open.
[[nodiscard]] bool exporterBinome(EtatFondation& g, const Textes& textes, const EtatExport& etat, FichierExport& sortie,
                                  FichierExport* texte1, FichierExport* texte2, const listeentier& cote1,
                                  const listeentier& cote2, std::string_view format, std::string_view codage);

// prefixe + the id of the segment numbered cote[0]; "" for an empty side or a
// number the index does not hold.
std::string makeids(const store::Store& seg, store::Index& numIndex, const listeentier& cote,
                    std::string_view prefixe);

// "Filtrage source : " + requete1 when that query is recorded, else "" (and
// "Filtrage cible : " + requete2).
std::string lirerequete1(const EtatExport& etat);
std::string lirerequete2(const EtatExport& etat);

// --- Token links --------------------------------------------------------------

// Writes the word correspondences indco(Score, Ids1, Ids2) of the main chain
// of the open store `dbalignement`, from `premier` until `dernier` or the end
// of the chain, as a cesAlign file of token links (type "tok"): one link
// "Ids1 ; Ids2" per record, the score left out. Only "cesalign" is written;
// another format, a missing language code (Suffixe1/2) or a store that is not
// open fail with a log line and create no file. Fails too when the file
// cannot be created or is not written completely.
[[nodiscard]] bool exporterCorrespondances(EtatFondation& g, std::string_view fichier, std::string_view format,
                                           std::string_view codage, store::Ref premier, store::Ref dernier);

// --- One alignment per input document --------------------------------------------

// A document of a text read from several files: its file name and the range
// of its segment numbers, both included.
struct DocumentTexte {
  std::string nom;
  std::uint32_t premier = 0;
  std::uint32_t dernier = 0;
  friend bool operator==(const DocumentTexte&, const DocumentTexte&) = default;
};

// The input files of a segment store (chain "nomDeFichier") and the first
// segment number of each, then the store's segment count (chain "NbSeg").
struct FichiersTexte {
  listechaine noms;
  listeentier premiers;  // one more than noms: the count comes last
  friend bool operator==(const FichiersTexte&, const FichiersTexte&) = default;
};
// The files of the segment store open under the selector; a record that is
// not [name, number] ends the list there (the files after it are kept).
// Nothing when the store is not open or has no "NbSeg".
[[nodiscard]] std::optional<FichiersTexte> nomDeFichiers(EtatFondation& g, std::string_view selecteur);
// One document per file: from its first segment to the one before the next
// file's first (the last file up to the count). A file holding no segment
// is left out.
std::vector<DocumentTexte> documentsDeTexte(const FichiersTexte& fichiers);

// The first and the last link of the open alignment store whose segments,
// in the index (the alignment store's "index1" or "index2"), fall in the
// range; nothing when no segment of the range is in a link.
[[nodiscard]] std::optional<std::pair<store::Ref, store::Ref>> findrefsininterval(store::Index& index,
                                                                                 std::uint32_t premier,
                                                                                 std::uint32_t dernier);
// The link of the highest segment number of the range that is in a link.
[[nodiscard]] std::optional<store::Ref> findrefsininterval2(store::Index& index, std::uint32_t premier,
                                                            std::uint32_t dernier);

// The file of a document's alignment: dossier + the document's name with the
// first `de` replaced by `vers`, less its extension, + "." + the format's
// first three characters ("roman.en.txt", ".en", ".en-fr" gives
// "roman.en-fr.ces" for cesalign).
std::string nomExportDocument(std::string_view dossier, std::string_view format, std::string_view de,
                              std::string_view vers, std::string_view nom);

// Exports, for each document in order, the links of its range into
// dossier + base + "." + the format's first three characters, the base being
// the document's name with the first `de` replaced by `vers` and without its
// extension ("roman.en.txt", ".en", ".en-fr" gives "roman.en-fr.ces" for
// cesalign). A document whose range holds no link (or a format of fewer than
// three characters) is logged "Pas de point trouve pour " + its name and
// skipped. Gives the number of files written completely.
std::size_t exporterAlignementMultiple(EtatFondation& g, const Textes& textes, EtatExport& etat,
                                       std::string_view dossier, std::string_view format, std::string_view codage,
                                       store::Index& index, std::string_view de, std::string_view vers,
                                       const std::vector<DocumentTexte>& documents);

}  // namespace brivel
