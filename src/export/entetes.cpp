// Opening lines of the export files.

#include <cstdio>

#include "config/stats.h"
#include "export/ecriture.h"
#include "export/formats.h"
#include "export/sorties.h"
#include "foundation/log.h"
#include "foundation/unicode.h"

namespace brivel {

namespace {

constexpr std::string_view kVersion = "Version 3.57";
constexpr std::string_view kTitre = "Fichier genere par Brivel";

// The lines of the html page before its title block. The script writes its
// closing tags as "<\/span>" inside its strings: the same strings for the
// browser, and no end tag that an HTML parser would take for the script's.
constexpr std::string_view kHtmlStyleScript =
    "\t<style>\n"
    "\t\t.source { font-family: Verdana, Arial, Helvetica, sans-serif;font-size: 12px;font-style: "
    "normal;color: #0066CC;}\n"
    "\t\t.target { font-family: Verdana, Arial, Helvetica, sans-serif;font-size: 12px;font-style: "
    "normal;color: #CC6600;}\n"
    "\t\t.num { font-family: Verdana, Arial, Helvetica, sans-serif;font-size: 12px;font-style: "
    "normal;font-weight: bold;color: #FF9900;}\n"
    "\t\ttd {width: 50%;}\n"
    "\t\t.highlight {font-weight:bold;color:red; }\n"
    "\t</style>\n"
    "\t<script language=\"javascript\">\n"
    "\tfunction h (id1,id2,mot1,mot2) {\n"
    "\t\tvar idSource=\"s_\"+id1;\n"
    "\t\tvar idCible=\"t_\"+id2;\n"
    "\t\tvar source=document.getElementById(idSource);\n"
    "\t\tvar cible=document.getElementById(idCible);\n"
    "\t\tif (source) {\n"
    "\t\t\tvar sourceContent=source.innerHTML;\n"
    "\t\t\tremplacement=\"<span class='highlight'>\"+mot1+\"<\\/span>\";\n"
    "\t\t\tsourceContent2=sourceContent.replace(mot1,remplacement);\n"
    "\t\t\tsource.innerHTML=sourceContent2;\n"
    "\t\t}\n"
    "\t\tif (cible) {\n"
    "\t\t\tvar cibleContent=cible.innerHTML;\n"
    "\t\t\tcibleContent=cibleContent.replace(mot2,\"<span class='highlight'>\"+mot2+\"<\\/span>\");\n"
    "\t\t\tcible.innerHTML=cibleContent;\n"
    "\t\t}\n"
    "\t}\n"
    "\t</script>\n"
    "</head>\n"
    "<body>\n"
    "<h1>Concordance automatiquement extraite par BRIVEL</h1>\n";

// The header built so far is written whatever happens next: a header that
// fails half-way leaves its first lines in the file.
class Entete {
 public:
  // The file is held by reference and the encoding name as a view, so both must outlive this
  // object. Text that is never passed to ecrire or echouer is dropped with it.
  Entete(FichierExport& sortie, std::string_view codage) : sortie_(sortie), codage_(codage) {}
  std::string texte;  // UTF-8, "\n" line ends

  // Converts and writes what was built; false when the encoding is unusable
  // (then nothing of it is written: no line may reach the file unconverted).
  [[nodiscard]] bool ecrire() {
    if (!sortie_.ecrireConverti(texte, codage_)) return false;
    // Emptied only after success, so that a second call does not write the same lines twice; after
    // a failure the text is still there.
    texte.clear();
    return true;
  }
  // Writes the lines built so far that are plain ASCII literals (the
  // encoding is of no matter for them), then fails.
  [[nodiscard]] bool echouer() {
    // Goes past the conversion, so a caller may come here only before a session value or a query
    // has been appended.
    sortie_.ecrire(texte);
    texte.clear();
    return false;
  }

 private:
  FichierExport& sortie_;
  std::string_view codage_;
};

// L1 for the TMX header and records: an empty code is "und", never an empty
// attribute.
std::string codeTmx(EtatFondation& g, int k, bool journal) {
  std::string code = codeLangue(g, k);
  if (!code.empty()) return code;
  if (journal)
    writeLog(g, std::string("Langue du texte ") + (k == 1 ? "1" : "2") +
                    " inconnue : le code \"und\" est ecrit dans l'export.");
  return "und";
}

// Only formats the fields it is given: the final Z holds because enteteTmxAvec passes nowUtc().
// Year 2000, month 1, day 2 at 3:04:05 gives "20000102T030405Z".
std::string horodatageUtc(const platform::LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

std::string statistique(EtatFondation& g, std::string_view nom, int k) {
  // Without the open store the count is empty, and its prop element is written with no content.
  if (!g.stores.isOpen(selStats)) return "";
  // The key takes the whole Suffixe value, whereas codeLangue drops its first character: with
  // "-fr" the count is looked up as "NbSeg-fr" while the language code is "fr".
  return chercheStatsInt(g, std::string(nom) + g.session.value(k == 1 ? "Suffixe1" : "Suffixe2"));
}

void ajouteDeclarationXml(std::string& h, std::string_view charset) {
  h += "<?xml version=\"1.0\" encoding=\"";
  h += charset;
  h += "\"?>\n";
}

}  // namespace

bool enteteHtml(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, const listechaine&, std::string_view,
                std::string_view codage) {
  Entete e(sortie, codage);
  e.texte = "<html>\n\n<head>\n";
  // An unknown encoding fails here with only the html and head lines in the file; one without a
  // charset name fails below, with the title line written too.
  if (!codageExportConnu(codage)) return e.echouer();
  e.texte += "\t<title>";
  e.texte += kTitre;
  e.texte += "</title>\n";
  auto cs = charset(codage);
  if (!cs) return e.echouer();
  e.texte += "\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
  e.texte += *cs;
  e.texte += "\"/>\n";
  e.texte += kHtmlStyleScript;
  e.texte += "<b>Fichier source : ";
  // nomEnUtf8 has to come first: ajouteEchappe would turn a lone Latin-1 byte such as E9 into
  // U+FFFD, while nomEnUtf8 reads it as an accented e.
  ajouteEchappe(e.texte, nomEnUtf8(g.session.value("File1")));
  e.texte += "</b><br>\n<b>Fichier Cible : ";
  ajouteEchappe(e.texte, nomEnUtf8(g.session.value("File2")));
  e.texte += "</b><br>\n<b>";
  // A query that was not recorded gives an empty string, so the br stands in the page either way.
  ajouteEchappe(e.texte, lirerequete1(etat));
  e.texte += "<br>";
  ajouteEchappe(e.texte, lirerequete2(etat));
  e.texte += "</b>\n<table cellspacing=\"5\">\n";
  // The first row is closed like every other.
  e.texte += "<tr><td width=\"50%\"></td><td></td></tr>\n";
  // The table and the body stay open for the records; kPiedHtml closes them.
  return e.ecrire();
}

bool enteteCesalign(EtatFondation&, const EtatExport&, FichierExport& sortie, const listechaine& langues,
                    std::string_view type, std::string_view codage) {
  auto cs = charset(codage);
  // Tested before any text is built, so a refused encoding leaves the file untouched, unlike in
  // enteteHtml.
  if (!cs || !codageExportConnu(codage)) return false;
  Entete e(sortie, codage);
  ajouteDeclarationXml(e.texte, *cs);
  e.texte += "\n<cesAlign type=\"";
  ajouteEchappe(e.texte, type);
  e.texte += "\" version=\"1.6\">\n\n";
  // The merge (lireFichier) pairs these languages by position with the parts of xtargets, so their
  // order must be that of the sides in the links. An empty list drops the whole cesHeader.
  if (!langues.empty()) {
    e.texte += "<cesHeader version=\"2.3\">\n\t<translations>\n";
    for (const auto& l : langues) {
      e.texte += "\t\t<translation lang=\"";
      ajouteEchappe(e.texte, l);
      e.texte += "\" />\n";
    }
    e.texte += "\t</translations>\n</cesHeader>\n\n";
  }
  e.texte += "<linkList>\n\t<linkGrp targType=\"";
  // Takes the first UTF-8 character whole: "sent" gives "s" and "tok" gives "t". An empty type
  // gives an empty attribute, without asking utf8CharLength about a position past the end.
  ajouteEchappe(e.texte, type.substr(0, type.empty() ? 0 : utf8CharLength(type, 0)));
  e.texte += "\">\n";
  return e.ecrire();
}

namespace {

// The TMX header; nullopt when it gives way to the text banner.
std::optional<bool> enteteTmxAvec(EtatFondation& g, FichierExport& sortie, bool complet, std::string_view codage) {
  auto cs = charset(codage);
  // Gives nullopt before anything reaches the file, so that the banner can still be its first
  // text.
  if (!cs || !codageExportConnu(codage)) return std::nullopt;
  Entete e(sortie, codage);
  ajouteDeclarationXml(e.texte, *cs);
  e.texte += "<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">\n<tmx version=\"1.4\" >\n";
  // The records write both codes: an unknown one is told once, here.
  const std::string l1 = codeTmx(g, 1, true);
  (void)codeTmx(g, 2, true);
  const std::string date = horodatageUtc(g.io.nowUtc());
  e.texte += "<header creationtool=\"Brivel\" creationtoolversion=\"";
  e.texte += kVersion;
  e.texte += "\" datatype=\"PlainText\" segtype=\"sentence\" srclang=\"";
  ajouteEchappe(e.texte, l1);
  e.texte += "\" creationdate=\"";
  e.texte += date;
  e.texte += "\" o-encoding=\"";
  e.texte += *cs;
  e.texte += "\" o-tmf=\"Brivel\" adminlang=\"en\">\n";
  if (complet) {
    const char* const props[4] = {"x-source-sentence-count", "x-source-token-count", "x-target-sentence-count",
                                  "x-target-token-count"};
    // Paired with props by index, so both arrays must keep the same order: i = 2 writes
    // x-target-sentence-count with the NbSeg count of text 2.
    const std::string valeurs[4] = {statistique(g, "NbSeg", 1), statistique(g, "NbOcc", 1),
                                    statistique(g, "NbSeg", 2), statistique(g, "NbOcc", 2)};
    for (int i = 0; i < 4; ++i) {
      e.texte += "<prop type=\"";
      e.texte += props[i];
      e.texte += "\">";
      ajouteEchappe(e.texte, valeurs[i]);
      e.texte += "</prop>\n";
    }
  }
  e.texte += "</header>\n<body>\n";
  return e.ecrire();
}

}  // namespace

bool banniere(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, const listechaine&, std::string_view,
              std::string_view codage) {
  Entete e(sortie, codage);
  const std::string f1 = nomEnUtf8(g.session.value("File1"));
  const std::string f2 = nomEnUtf8(g.session.value("File2"));
  const std::string q1 = lirerequete1(etat), q2 = lirerequete2(etat);
  e.texte = "Concordance extraite automatiquement par BRIVEL\n\n";
  // Only the ASCII title has been built so far, so an unknown encoding leaves that line and a
  // blank one in the file.
  if (!codageExportConnu(codage)) return e.echouer();
  e.texte += "Fichier source : ";
  ajouteBrut(e.texte, f1);
  e.texte += "\nFichier Cible : ";
  ajouteBrut(e.texte, f2);
  e.texte += '\n';
  ajouteBrut(e.texte, q1);
  e.texte += '\n';
  ajouteBrut(e.texte, q2);
  e.texte += "\n\n";
  return e.ecrire();
}

bool enteteTmx(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, const listechaine& langues,
               std::string_view type, std::string_view codage) {
  // The condition tests whether there is a result, not whether it is true: a header that failed
  // comes back as false and no banner follows it.
  if (auto r = enteteTmxAvec(g, sortie, false, codage)) return *r;
  return banniere(g, etat, sortie, langues, type, codage);
}

bool enteteFullTmx(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, const listechaine& langues,
                   std::string_view type, std::string_view codage) {
  if (auto r = enteteTmxAvec(g, sortie, true, codage)) return *r;
  return banniere(g, etat, sortie, langues, type, codage);
}

// Reports success without touching the file, which gives the txt row a function to call like the
// others.
bool sansEntete(EtatFondation&, const EtatExport&, FichierExport&, const listechaine&, std::string_view,
                std::string_view) {
  return true;
}

// The query is returned as recorded, so the caller must escape or clean it for its format. A
// recorded but empty query still gives the label.
std::string lirerequete1(const EtatExport& etat) {
  return etat.requete1 ? "Filtrage source : " + *etat.requete1 : "";
}
std::string lirerequete2(const EtatExport& etat) {
  return etat.requete2 ? "Filtrage cible : " + *etat.requete2 : "";
}

// No null test is needed, since each row of kFormats names an entete; an unknown keyword ends in
// banniere through the last row.
bool ecrireEnteteAlignement(EtatFondation& g, const EtatExport& etat, FichierExport& sortie, std::string_view format,
                            const listechaine& langues, std::string_view type, std::string_view codage) {
  return formatAlignement(format).entete(g, etat, sortie, langues, type, codage);
}

}  // namespace brivel
