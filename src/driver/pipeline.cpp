#include "driver/pipeline.h"

#include <cstdio>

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
#include "driver/exportpaires.h"
#include "driver/fichiers.h"
#include "driver/operations.h"
#include "driver/setup.h"
#include "driver/sources.h"
#include "driver/travail.h"
#include "export/sorties.h"
#include "foundation/cellal.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"
#include "readers/lecture.h"
#include "readers/lecturedocument.h"
#include "readers/lectureparallele.h"

namespace brivel {

namespace {

// Given bare when the store is created and closed, but with the run prefix in front when
// obtenirAncrages deletes an old file.
constexpr std::string_view kFichierPoidsCorresp = "_PoidsCorresp.dat";
constexpr std::string_view kCleIndex = "orth";
// Must match the indexes 0 to 4 that preparer reads from listeXml; a further XML setting needs
// both changed together.
constexpr std::size_t kTailleListeXml = 5;

// The memo of lexical weights, held in memory while the run aligns, so that
// a step the search meets again is not weighed again. Opened only when the
// parameters ask for a lexical weight that the run can compute (the
// correspondence weight needs the stop lists of learnt statistics): without
// it every weight is 0.0.
class MemoPoidsLexicaux {
 public:
  // On each early return poids is left as it was and ouvert_ stays false, so the run goes on
  // without a memo.
  MemoPoidsLexicaux(Run& g, PoidsCorresp2& poids) : g_(g) {
    const std::int32_t indice = g.indicelex.value_or(0);
    // An unset indicelex counts as 0 and opens nothing. Value 1 passes at once; value 2 passes
    // only with both stop lists, so 2 with a single list returns here too.
    if (indice != 1 &&
        !(indice == 2 && g.corresp.treedbstoplist1 != nullptr && g.corresp.treedbstoplist2 != nullptr))
      return;
    // ouvert_ is set only after the creation succeeded, so that the destructor never closes a
    // store this object did not open.
    if (!cree(g, kFichierPoidsCorresp, selPoidsCorresp, Place::in_ems)) return;
    ouvert_ = true;
    // poids receives a plain pointer into the store that the destructor closes, so all weighing
    // has to happen while this object lives.
    poids.treepoidscorresp = &g.stores.get(selPoidsCorresp).createIndex("index", 24, 4);
  }
  ~MemoPoidsLexicaux() {
    if (ouvert_) closeInEMS(g_, kFichierPoidsCorresp, selPoidsCorresp);
  }
  // A copy would close the same store a second time.
  MemoPoidsLexicaux(const MemoPoidsLexicaux&) = delete;
  MemoPoidsLexicaux& operator=(const MemoPoidsLexicaux&) = delete;

 private:
  Run& g_;
  bool ouvert_ = false;
};

// The encoding a text is read in: the one given on the command line, else
// the one its byte-order mark names.
std::string codageDe(const Reglages& r, int k) {
  // The settings hold "UTF-8" even when no encoding was given, so the flag is tested first;
  // returning encoding1 directly would make that default override a byte-order mark. Any k other
  // than 1 means text 2.
  const bool donne = k == 1 ? r.encoding1Donne : r.encoding2Donne;
  if (!donne) return std::string(kCodageParMarque);
  return k == 1 ? r.encoding1 : r.encoding2;
}

// The run prefix that every work file is named under.
const std::string& prefixe(const Run& run) {
  // A missing prefix throws instead of returning a stop, since callers build file names from the
  // result. The reference returned points into the Run and lasts only as long as run.path is
  // unchanged.
  if (!run.path) throw platform::PlatformError("the run has no work prefix");
  return *run.path;
}

// Has to run before every other step: it fills the session, the suffixes and the file lists they
// read. The two names are compared as written, before anything is logged or replaced.
IssuePipeline preparer(Run& g, const Reglages& r) {
  if (r.file1 == r.file2) {
    writeLog(g, "Les fichiers sources et cibles sont identiques. Operation annulee.");
    return arret("the two texts are the same file");
  }
  const std::string& p = prefixe(g);

  writeLog(g,
           "\n\n***************************************** Lancement de toutes les phases de l'alignement "
           "phrastique\n");

  replaceSession(g, "File1", r.file1);
  replaceSession(g, "File2", r.file2);
  replaceSession(g, "Format1", r.format1);
  replaceSession(g, "Format2", r.format2);
  replaceSession(g, "Codage1", codageDe(r, 1));
  replaceSession(g, "Codage2", codageDe(r, 2));
  // Guards the indexing just below, which has no bounds check of its own.
  if (r.listeXml.size() != kTailleListeXml) {
    writeLog(g, "La liste des parametres XML doit compter " + std::to_string(kTailleListeXml) +
                    " elements. Operation annulee.");
    return arret("the XML reading parameters are incomplete");
  }
  replaceSession(g, "BalisesIntegration", r.listeXml[0]);
  replaceSession(g, "BaliseS", r.listeXml[1]);
  replaceSession(g, "AttributId", r.listeXml[2]);
  replaceSession(g, "SegmentationInterne", r.listeXml[3]);
  replaceSession(g, "BaliseTok", r.listeXml[4]);
  replaceSession(g, "BalisePreal", r.prealTag);
  replaceSession(g, "Param", r.paramFile);
  // The work folder comes from the run prefix, not from the folder of FILE1.
  replaceSession(g, "RepertoireDeTravail", platform::folderPart(p));

  g.listelangues = lirelistelangues(g);
  Texte& texte1 = g.textes[0];
  Texte& texte2 = g.textes[1];
  // Both texts' stores and statistics are named by their suffixes: two texts
  // of one language would share them, the second replacing the first.
  const SuffixesTextes suffixes = suffixesDuRun(g, r);
  texte1.suffixe = suffixes.texte1;
  texte2.suffixe = suffixes.texte2;
  if (suffixes.memeLangue)
    writeLog(g, "Les deux textes ont le meme suffixe " + texte1.suffixe + " ; le texte 2 prend le suffixe 2.");
  replaceSession(g, "Suffixe1", texte1.suffixe);
  replaceSession(g, "Suffixe2", texte2.suffixe);

  // A translation memory holds both texts: it is read as text 1.
  ListesFichiers fichiers = r.memoire ? ListesFichiers{r.paires.texte1, {}} : calcListesFichiers(r.file1, r.file2);
  // With a translation memory, text 2 ends up with an empty file list here, because the memory's
  // files all go to text 1.
  texte1.fichiers = std::move(fichiers.texte1);
  texte2.fichiers = std::move(fichiers.texte2);

  // This store stays open through both readings; ouvrirStores closes it.
  if (!cree(g, fichierStats, selStats, Place::in_file)) return arret("the statistics store could not be created");

  // Removes token and segment stores left under the same prefix and suffixes, so the readings do
  // not meet old data. The suffixes must already be set, as the file names are built from them.
  for (const Texte* t : {&texte1, &texte2}) deleteifexists(g, p + nomDbToken(t->suffixe));
  for (const Texte* t : {&texte1, &texte2}) deleteifexists(g, p + nomDbSegment(t->suffixe));

  writeLog(g, "Alignement de " + platform::namePart(r.file1) + " et " + platform::namePart(r.file2));
  return reussite();
}

// The reading of text k (1 or 2) into its token and segment stores, made
// from copies of what it needs, so that it can run on a state and a thread
// of its own.
LectureParallele::Lecture lectureDuTexte(const Run& g, const Reglages& r, int k) {
  const Texte& t = g.textes[k - 1];
  return [p = static_cast<const ParametresAlignement&>(g), nom = platform::namePart(k == 1 ? r.file1 : r.file2),
          fichiers = t.fichiers, format = k == 1 ? r.format1 : r.format2, codage = codageDe(r, k),
          suffixe = t.suffixe, listeXml = r.listeXml, preal = r.prealTag](EtatFondation& e) {
    EtatLecture etat;
    writeLog(e, "Lecture de " + nom);
    return lireDocument(e, p, etat, fichiers, format, codage, suffixe, kCleIndex, listeXml, preal);
  };
}

IssuePipeline echecLecture(const Reglages& r, int k) {
  return arret("the reading of " + (k == 1 ? r.file1 : r.file2) + " failed");
}

// Text 1 is read while text 2 is read on a thread of its own; the step of
// text 2 then takes what that reading gave. A text 1 that fails leaves no
// trace of text 2, as when the texts were read in turn.
IssuePipeline lireTexte1(Run& g, const Reglages& r) {
  g.lectureTexte2.reset();
  g.lectureTexte2 = std::make_unique<LectureParallele>(g, g.textes[1].suffixe, lectureDuTexte(g, r, 2));
  if (!lectureDuTexte(g, r, 1)(g)) {
    g.lectureTexte2->abandonner();
    g.lectureTexte2.reset();
    return echecLecture(r, 1);
  }
  return reussite();
}

IssuePipeline lireTexte2(Run& g, const Reglages& r) {
  if (!g.lectureTexte2) return lectureDuTexte(g, r, 2)(g) ? reussite() : echecLecture(r, 2);
  const std::unique_ptr<LectureParallele> lecture = std::move(g.lectureTexte2);
  return lecture->prendre(g) ? reussite() : echecLecture(r, 2);
}

IssuePipeline ouvrirStores(Run& g, const Reglages& r) {
  db_ferme(g, selStats);
  const std::string& p = prefixe(g);
  const Texte& texte1 = g.textes[0];
  const Texte& texte2 = g.textes[1];
  const std::string token1 = p + nomDbToken(texte1.suffixe);
  const std::string token2 = p + nomDbToken(texte2.suffixe);
  const std::string segment1 = p + nomDbSegment(texte1.suffixe);
  const std::string segment2 = p + nomDbSegment(texte2.suffixe);
  // The results of the conserverfichierdat calls below are dropped on purpose: a failure there
  // does not stop the run.
  const std::string n1 = platform::namePart(r.file1);
  const std::string n2 = platform::namePart(r.file2);
  const std::string d1 = platform::folderPart(r.file1);
  const std::string d2 = platform::folderPart(r.file2);
  (void)conserverfichierdat(g, r.saveDat, d1, n1, ".tok", token1);
  (void)conserverfichierdat(g, r.saveDat, d2, n2, ".tok", token2);
  (void)conserverfichierdat(g, r.saveDat, d1, n1, ".seg", segment1);
  (void)conserverfichierdat(g, r.saveDat, d2, n2, ".seg", segment2);

  // siformatdat has the last word on which stores are loaded: its answer, not the work store names
  // above, goes to the loading call.
  const StoresDocument ouvrir1 = siformatdat(texte1.fichiers, r.format1, segment1, token1);
  const StoresDocument ouvrir2 = siformatdat(texte2.fichiers, r.format2, segment2, token2);
  // Refused parameters get their own message naming the file; any other failure leaves the switch
  // for the general stop after it.
  switch (chargerFichiersEtVariables(g, ouvrir1.token, ouvrir2.token, ouvrir1.segment, ouvrir2.segment, r.paramFile,
                                     texte1.suffixe, texte2.suffixe)) {
    case IssueChargement::charge:
      return reussite();
    case IssueChargement::parametresRefuses:
      return arret("the alignment parameters of " + r.paramFile + " were refused", true);
    case IssueChargement::echoue:
      break;
  }
  return arret("the work stores could not be opened");
}

IssuePipeline obtenirAncrages(Run& g, const Reglages& r) {
  writeLog(g, "\n\n*** Extraction des points d'ancrage\n");
  const std::string& p = prefixe(g);
  const std::string ancrage = p + std::string(kFichierAncrage);
  // Weights and anchors left by an earlier run under this prefix are removed before new anchors
  // are obtained.
  deleteifexists(g, p + std::string(kFichierPoidsCorresp));
  deleteifexists(g, ancrage);
  if (!lancerprealignement(g, g.ancrage, r.anchorPointsFile, r.anchorPointsFormat, ancrage, g.textes[0].langue(),
                           g.textes[1].langue()))
    return arret(r.anchorPointsFile.empty() ? std::string("no anchor points were obtained")
                                            : "no anchor points were obtained from " + r.anchorPointsFile);
  // After the stages 1 to 4 of an extraction; the fifth, when asked for, is
  // a step of its own.
  if (r.cognatePrealign != "yes" && r.anchorPointsFormat != "dat")
    writeLog(g, std::string(r.anchorPointsFile.empty() ? "\n" : "") +
                    "Etape 5 : Extraction des points d'ancrage (cognats) - passee.");
  return reussite();
}

// The settings are not needed, but the parameter stays so that the function fits the common
// signature of a step.
IssuePipeline construireTableNormale(Run& g, const Reglages&) {
  if (!creerRepNormale(g)) return arret("the normal-distribution table could not be built");
  return reussite();
}

// The lexical sources must be filled before the weigher takes them, and the memo attached before
// the search starts. Sentences left unaligned give a warning, not a failure.
IssuePipeline alignerLesPhrases(Run& g, const Reglages&) {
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
  // The same condition as in MemoPoidsLexicaux for IndiceLex 2; keep the two in step. Without both
  // lists, sources.correspondances stays empty.
  if (g.corresp.treedbstoplist1 != nullptr && g.corresp.treedbstoplist2 != nullptr)
    sources.correspondances = [&g](const listetoken& tokens1,
                                   const listetoken& tokens2) -> std::optional<std::vector<double>> {
      // Each text is filtered by its own list, and the sizes passed on are those after filtering:
      // 10 tokens with 4 stop words count as 6.
      const listetoken gardes1 = elimineStopList(g.corresp.treedbstoplist1, tokens1);
      const listetoken gardes2 = elimineStopList(g.corresp.treedbstoplist2, tokens2);
      std::vector<double> scores;
      for (const cellindco& c : extractCorresp(g, g, g.corresp, "PCP", gardes1,
                                               static_cast<std::uint32_t>(gardes1.size()), gardes2,
                                               static_cast<std::uint32_t>(gardes2.size())))
        scores.push_back(c.poids);
      // When no correspondence is found this is an empty list, not an absent value.
      return scores;
    };
  // sources is moved from here, so a source added to it later would not reach the weigher.
  PoidsCorresp2 poids(g, g.textes, g, std::move(sources));
  // Never read again, but it needs its name: an unnamed object would close the store at once.
  // Declared after poids, it is destroyed first, while poids still exists.
  const MemoPoidsLexicaux memo(g, poids);
  NonAlignes nonAlignes;
  if (!alignementDesPhrases(g, g.textes, g, &poids, &nonAlignes)) return arret("the alignment failed");
  if (nonAlignes.texte1 + nonAlignes.texte2 > 0) {
    // The export holds them, but as unaligned sentences: the user should know.
    std::fflush(stdout);
    // stdout was flushed just before, so that its buffered lines come out ahead of this warning.
    std::fprintf(stderr,
                 "brivel: %u sentences of text 1 and %u of text 2 lie where no alignment path crosses; each is "
                 "exported on its own, unaligned (see brivel.log)\n",
                 static_cast<unsigned>(nonAlignes.texte1), static_cast<unsigned>(nonAlignes.texte2));
  }
  return reussite();
}

// The first term of a one-record chain of the alignment store, as a reference.
std::optional<store::Ref> lienDeChaine(store::Store& s, std::string_view chaine) {
  // Two cases give nothing: a chain without a first term, and a term whose stored reference is
  // null. The term is only the place of the record; the link is the reference read from it.
  std::optional<store::Ref> terme = s.first(chaine);
  if (!terme) return std::nullopt;
  store::Ref lien = s.read<store::Ref>(*terme);
  if (!lien) return std::nullopt;
  return lien;
}

Etape etapeDuRun(std::string_view nom, std::string_view groupe,
                 std::function<IssuePipeline(Run&, const Reglages&)> executer) {
  return Etape{std::string(nom), std::string(groupe), std::move(executer)};
}

}  // namespace

Etapes etapesAlignement() {
  return {
      etapeDuRun(kEtapePreparation, kGroupeLecture, preparer),
      etapeDuRun(kEtapeLectureTexte1, kGroupeLecture, lireTexte1),
      etapeDuRun(kEtapeLectureTexte2, kGroupeLecture, lireTexte2),
      etapeDuRun(kEtapeOuvertureStores, kGroupeLecture, ouvrirStores),
      etapeDuRun(kEtapeAncrages, kGroupeAncrage, obtenirAncrages),
      etapeDuRun(kEtapeTableNormale, kGroupeAlignement, construireTableNormale),
      etapeDuRun(kEtapeAlignement, kGroupeAlignement, alignerLesPhrases),
  };
}

Etapes etapesDuRun() {
  Etapes etapes = etapesAlignement();
  etapes.ajouter(etapeDuRun(kEtapeExport, kGroupeExport, exporter));
  return etapes;
}

// Stops short of the export, which needs a separate call to exporter.
IssuePipeline alignerDirectement(Run& run, const Reglages& r) { return executerEtapes(run, r, etapesAlignement()); }

IssuePipeline exporter(Run& g, const Reglages& r) {
  platform::TextWriter& ecran = g.io.screen();
  if (!ouvreEnLecture(g, kFichierAlignement, kDbAlignement)) return arret("no alignment was made");

  store::Store& alignement = g.stores.get(kDbAlignement);
  std::optional<store::Ref> premier = lienDeChaine(alignement, kChaineDebut);
  std::optional<store::Ref> dernier = lienDeChaine(alignement, kChaineFin);
  if (!premier || !dernier) {
    writeLog(g, std::string(kFichierAlignement) + " n'a pas de premier ou de dernier lien.");
    return arret("the alignment store has no first or last link");
  }
  if (!r.exportsParPaire.empty()) {
    const std::vector<std::string> manquants = exporterParPaire(g, r);
    if (!manquants.empty())
      return arret(std::to_string(manquants.size()) + " of the " + std::to_string(r.exportsParPaire.size()) +
                   " pair exports were not written, the first " + manquants.front());
  } else {
    if (!exporterAlignement(g, g.textes, g.exportation, r.exportFile, r.exportFormat, r.exportEncoding, *premier, *dernier))
      return arret("the export of " + r.exportFile + " failed");
    // Success is the file itself, not the word of the exporter.
    if (!platform::fileExists(r.exportFile)) {
      writeLog(g, "Le fichier d'export " + r.exportFile + " n'a pas ete ecrit.");
      return arret("the export file " + r.exportFile + " was not written");
    }
  }

  retractVerbose(g);
  db_ferme(g, kDbAlignement);
  db_ferme(g, kSessionSelector);
  if (r.exportsParPaire.empty()) ecran.line("Alignment written to " + r.exportFile);
  for (const std::string& e : r.exportsParPaire) ecran.line("Alignment written to " + e);
  ecran.flush();
  return reussite();
}

}  // namespace brivel
