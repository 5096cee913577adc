#include "driver/pipeline.h"

#include "align/aligne.h"
#include "align/distance.h"
#include "anchors/ancrages.h"
#include "cognates/dcognat.h"
#include "config/langues.h"
#include "config/session.h"
#include "config/stats.h"
#include "corresp/corresp.h"
#include "document/etat_entree.h"
#include "document/stores.h"
#include "driver/fichiers.h"
#include "driver/sources.h"
#include "driver/travail.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"
#include "readers/lecturedocument.h"

namespace brivel {

namespace {

constexpr std::string_view kFichierPoidsCorresp = "_PoidsCorresp.dat";
constexpr std::string_view kCleIndex = "orth";
constexpr std::size_t kTailleListeXml = 5;

// The memo of lexical weights, held in memory while the run aligns, so that
// a step the search meets again is not weighed again. Opened only when the
// parameters ask for a lexical weight that the run can compute (the
// correspondence weight needs the stop lists of learnt statistics): without
// it every weight is 0.0.
class MemoPoidsLexicaux {
 public:
  MemoPoidsLexicaux(Globals& g, PoidsCorresp2& poids) : g_(g) {
    const std::int32_t indice = g.indicelex.value_or(0);
    if (indice != 1 && !(indice == 2 && g.treedbstoplist1 != nullptr && g.treedbstoplist2 != nullptr)) return;
    if (!cree(g, kFichierPoidsCorresp, selPoidsCorresp, Place::in_ems)) return;
    ouvert_ = true;
    poids.treepoidscorresp = &g.stores.get(selPoidsCorresp).createIndex("index", 24, 4);
  }
  ~MemoPoidsLexicaux() {
    if (ouvert_) closeInEMS(g_, kFichierPoidsCorresp, selPoidsCorresp);
  }
  MemoPoidsLexicaux(const MemoPoidsLexicaux&) = delete;
  MemoPoidsLexicaux& operator=(const MemoPoidsLexicaux&) = delete;

 private:
  Globals& g_;
  bool ouvert_ = false;
};

IssuePipeline arret(std::string etape, bool signale = false) { return {false, std::move(etape), signale}; }

// The language code handed to the anchor stage: "en" from ".en", "" from a
// numbered suffix.
std::string langueDe(std::string_view suffixe) {
  return suffixe.size() > 1 && suffixe.front() == '.' ? std::string(suffixe.substr(1)) : std::string();
}

}  // namespace

IssuePipeline alignerDirectement(Globals& g, std::string_view file1, std::string_view file2,
                                 std::string_view paramFile, std::string_view format1, std::string_view format2,
                                 std::string_view encoding1, std::string_view encoding2,
                                 const std::vector<std::string>& listeXml, std::string_view prealTag,
                                 std::string_view anchorFile, std::string_view anchorFormat,
                                 std::string_view saveDat) {
  if (file1 == file2) {
    writeLog(g, "Les fichiers sources et cibles sont identiques. Operation annulee.");
    return arret("the two texts are the same file");
  }
  // Every work file is named under the run prefix.
  if (!g.path) throw platform::PlatformError("the run has no work prefix");
  const std::string& p = *g.path;

  writeLog(g,
           "\n\n***************************************** Lancement de toutes les phases de l'alignement "
           "phrastique\n");

  replaceSession(g, "File1", file1);
  replaceSession(g, "File2", file2);
  replaceSession(g, "Format1", format1);
  replaceSession(g, "Format2", format2);
  replaceSession(g, "Codage1", encoding1);
  replaceSession(g, "Codage2", encoding2);
  if (listeXml.size() != kTailleListeXml) {
    writeLog(g, "La liste des parametres XML doit compter " + std::to_string(kTailleListeXml) +
                    " elements. Operation annulee.");
    return arret("the XML reading parameters are incomplete");
  }
  replaceSession(g, "BalisesIntegration", listeXml[0]);
  replaceSession(g, "BaliseS", listeXml[1]);
  replaceSession(g, "AttributId", listeXml[2]);
  replaceSession(g, "SegmentationInterne", listeXml[3]);
  replaceSession(g, "BaliseTok", listeXml[4]);
  replaceSession(g, "BalisePreal", prealTag);
  replaceSession(g, "Param", paramFile);
  replaceSession(g, "RepertoireDeTravail", platform::folderPart(p));

  g.listelangues = lirelistelangues(g);
  const std::string suffixe1 = filename_suffixe(g, file1, "1");
  std::string suffixe2 = filename_suffixe(g, file2, "2");
  // Both texts' stores and statistics are named by their suffixes: two texts
  // of one language would share them, the second replacing the first.
  if (suffixe2 == suffixe1) {
    writeLog(g, "Les deux textes ont le meme suffixe " + suffixe1 + " ; le texte 2 prend le suffixe 2.");
    suffixe2 = "2";
  }
  replaceSession(g, "Suffixe1", suffixe1);
  replaceSession(g, "Suffixe2", suffixe2);

  const ListesFichiers fichiers = calcListesFichiers(file1, file2);

  if (!cree(g, fichierStats, selStats, Place::in_file)) return arret("the statistics store could not be created");

  const std::string token1 = p + nomDbToken(suffixe1);
  const std::string token2 = p + nomDbToken(suffixe2);
  const std::string segment1 = p + nomDbSegment(suffixe1);
  const std::string segment2 = p + nomDbSegment(suffixe2);
  for (const std::string* f : {&token1, &token2, &segment1, &segment2}) deleteifexists(g, *f);

  const std::string n1 = platform::namePart(file1);
  const std::string n2 = platform::namePart(file2);
  const std::string d1 = platform::folderPart(file1);
  const std::string d2 = platform::folderPart(file2);
  writeLog(g, "Alignement de " + n1 + " et " + n2);

  const Instant debutLecture = maintenant();
  {
    EtatLecture etat;
    writeLog(g, "Lecture de " + n1);
    if (!lireDocument(g, g, etat, fichiers.texte1, format1, encoding1, suffixe1, kCleIndex, listeXml, prealTag))
      return arret("the reading of " + std::string(file1) + " failed");
  }
  flushLog(g);
  {
    EtatLecture etat;
    writeLog(g, "Lecture de " + n2);
    if (!lireDocument(g, g, etat, fichiers.texte2, format2, encoding2, suffixe2, kCleIndex, listeXml, prealTag))
      return arret("the reading of " + std::string(file2) + " failed");
  }
  db_ferme(g, selStats);

  (void)conserverfichierdat(g, saveDat, d1, n1, ".tok", token1);
  (void)conserverfichierdat(g, saveDat, d2, n2, ".tok", token2);
  (void)conserverfichierdat(g, saveDat, d1, n1, ".seg", segment1);
  (void)conserverfichierdat(g, saveDat, d2, n2, ".seg", segment2);

  const StoresDocument ouvrir1 = siformatdat(fichiers.texte1, format1, segment1, token1);
  const StoresDocument ouvrir2 = siformatdat(fichiers.texte2, format2, segment2, token2);
  switch (chargerFichiersEtVariables(g, ouvrir1.token, ouvrir2.token, ouvrir1.segment, ouvrir2.segment, paramFile,
                                     suffixe1, suffixe2)) {
    case IssueChargement::charge:
      finEtape(g, "lecture", debutLecture);
      break;
    case IssueChargement::parametresRefuses:
      return arret("the alignment parameters of " + std::string(paramFile) + " were refused", true);
    case IssueChargement::echoue:
      return arret("the work stores could not be opened");
  }

  const Instant debutAncrage = maintenant();
  writeLog(g, "\n\n*** Extraction des points d'ancrage\n");
  const std::string ancrage = p + std::string(kFichierAncrage);
  deleteifexists(g, p + std::string(kFichierPoidsCorresp));
  deleteifexists(g, ancrage);
  EtatAncrage etatAncrage;
  if (!lancerprealignement(g, etatAncrage, anchorFile, anchorFormat, ancrage, langueDe(suffixe1),
                           langueDe(suffixe2)))
    return arret("no anchor points were obtained");
  finEtape(g, "ancrage", debutAncrage);

  const Instant debutAlignement = maintenant();
  if (!creerRepNormale(g)) return arret("the normal-distribution table could not be built");
  writeLog(g, "\nEtape 6 : Calcul de l'alignement complet");
  // The variable-step search weighs sentence pairs by their cognates
  // (IndiceLex 1) or by their word correspondences once the stop words are
  // left out (IndiceLex 2, which needs learnt statistics that a command-line
  // run does not load).
  SourcesLexicales sources;
  sources.cognats = [&g](const std::vector<std::string>& mots1,
                         const std::vector<std::string>& mots2) -> std::optional<double> {
    return poidsCognatsCM(g, mots1, mots2).weight;
  };
  sources.correspondances = [&g](const listetoken& tokens1,
                                 const listetoken& tokens2) -> std::optional<std::vector<double>> {
    const listetoken gardes1 = elimineStopList(g, g.treedbstoplist1, tokens1);
    const listetoken gardes2 = elimineStopList(g, g.treedbstoplist2, tokens2);
    std::vector<double> scores;
    for (const cellindco& c : extractCorresp(g, "PCP", gardes1, static_cast<std::uint32_t>(gardes1.size()), gardes2,
                                             static_cast<std::uint32_t>(gardes2.size())))
      scores.push_back(c.poids);
    return scores;
  };
  PoidsCorresp2 poids(g, std::move(sources));
  const MemoPoidsLexicaux memo(g, poids);
  if (!alignementDesPhrases(g, &poids)) return arret("the alignment failed");
  finEtape(g, "alignement", debutAlignement);
  return {true, {}, false};
}

}  // namespace brivel
