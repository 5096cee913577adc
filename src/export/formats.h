#pragma once

// The formats of the alignment export, each described once: its keyword,
// the writer of its opening lines, the writer of the record of one link,
// its closing lines, and the further files and stores it needs. The export
// driver, the header writer, the record writer and the footer writer all
// read this table; adding a format is adding a row.

#include <string_view>

#include "export/ecriture.h"
#include "export/etat_export.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"

namespace brivel {

struct ContexteBinome;

struct FormatAlignement {
  FormatExport format;
  std::string_view motCle;
  // Writes the opening lines to the export file: langues are the language
  // codes, type the link type ("sent", "tok"). Fails when the encoding
  // cannot be used; what was written before the failure stays written.
  bool (*entete)(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, const listechaine& langues,
                 std::string_view type, std::string_view codage);
  // Writes the record of one link that is not a sentinel, in an encoding the
  // export knows; fails, writing nothing, when it cannot be written. None for
  // a format without records.
  bool (*enregistrement)(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2);
  // The closing lines, "\n" ended; empty for a format without them.
  std::string_view pied;
  // "txt12": a side file per text beside the export.
  bool fichiersCotes;
  // "txt_corr", "corresp": the records list the link's correspondences.
  bool correspondances;
  // XML or HTML: a character outside the export encoding is written as a
  // character reference.
  bool balise;
};

// The description of a format; any keyword that names none gives the row of
// the unknown format (the text banner, no record, no footer).
const FormatAlignement& formatAlignement(FormatExport f);
const FormatAlignement& formatAlignement(std::string_view motCle);

// --- The writers of the table (entetes.cpp, binomes.cpp, binomes_corresp.cpp) ---

bool enteteCesalign(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, const listechaine& langues,
                    std::string_view type, std::string_view codage);
bool enteteHtml(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, const listechaine& langues,
                std::string_view type, std::string_view codage);
// The TMX header, without and with the four count properties; the text
// banner instead when the encoding has no charset name.
bool enteteTmx(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, const listechaine& langues,
               std::string_view type, std::string_view codage);
bool enteteFullTmx(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, const listechaine& langues,
                   std::string_view type, std::string_view codage);
// No opening lines.
bool sansEntete(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, const listechaine& langues,
                std::string_view type, std::string_view codage);
// The text banner: the title, both file names and the recorded queries.
bool banniere(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, const listechaine& langues,
              std::string_view type, std::string_view codage);

bool enregistrementCesalign(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2);
bool enregistrementHtml(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2);
bool enregistrementTmx(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2);
bool enregistrementFullTmx(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2);
bool enregistrementTxt(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2);
bool enregistrementTxt12(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2);
// "txt_corr" and "corresp".
bool enregistrementCorresp(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2);

}  // namespace brivel
