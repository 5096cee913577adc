#include "driver/operations.h"

#include <cassert>
#include <cstdio>

#include "cognates/apriori.h"
#include "cognates/prealignement.h"
#include "corresp/extraction.h"
#include "driver/sources.h"
#include "foundation/cellal.h"
#include "foundation/log.h"
#include "driver/pipeline.h"
#include "import/importation.h"
#include "import/tmx.h"
#include "readers/lecture.h"

namespace brivel {

namespace {

constexpr std::string_view kFichierReference = "_Reference.dat";

std::string reel(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

// A step that could not do its work once the export was written: the user
// learns both, in one line on standard error.
IssuePipeline echecApresExport(Run& g, const std::string& quoi) {
  g.io.screen().flush();
  std::fflush(stdout);
  std::fprintf(stderr, "brivel: %s (see %.*s); the export was written\n", quoi.c_str(),
               static_cast<int>(kLogFileName.size()), kLogFileName.data());
  std::fflush(stderr);
  return arret(quoi, true);
}

Etape etape(std::string_view nom, std::string_view groupe,
            std::function<IssuePipeline(Run&, const Reglages&)> executer) {
  return Etape{std::string(nom), std::string(groupe), std::move(executer)};
}

}  // namespace

Etapes etapesDemandees(Etapes etapes, const Reglages& r) {
  if (r.memoire) {
    // The memory's links are the alignment: nothing is extracted or searched.
    const bool remplace = etapes.remplacer(kEtapeLectureTexte1, etape(kEtapeLectureMemoire, kGroupeLecture, chargerMemoire));
    const bool retires = etapes.retirer(kEtapeLectureTexte2) && etapes.retirer(kEtapeAncrages) &&
                         etapes.retirer(kEtapeTableNormale) && etapes.retirer(kEtapeAlignement);
    assert(remplace && retires && "the steps of a run read and align both texts");
    (void)remplace;
    (void)retires;
  }
  if (r.cognatePrealign == "yes" || !r.aprioriCount.empty()) {
    const bool insere = etapes.insererApres(kEtapeAncrages, etape(kEtapeCognats, kGroupeAncrage, prealignerParCognats));
    assert(insere && "the cognate stages follow the anchors, which a translation memory has not");
    (void)insere;
  }
  if (!r.referenceFile.empty()) etapes.ajouter(etape(kEtapeEvaluation, kGroupeEvaluation, evaluer));
  return etapes;
}

IssuePipeline prealignerParCognats(Run& g, const Reglages& r) {
  if (!r.aprioriCount.empty()) {
    const std::string libelle = platform::namePart(r.file1) + " " + platform::namePart(r.file2);
    if (!compteAncragesApriori(g, g.textes, g.ancrage, libelle, r.aprioriCount))
      return arret("the a-priori anchor count could not be made");
  }
  if (r.cognatePrealign != "yes") return reussite();
  const bool ancragesDuFichier = !r.anchorPointsFile.empty() && r.anchorPointsFormat == "dat";
  (void)prealigneCognats2(
      g, g.textes, g,
      [&g](const listetoken& tokens1, std::uint32_t longueur1, const listetoken& tokens2, std::uint32_t longueur2) {
        return sommeCorresp(g, g, g.corresp, "cognat", tokens1, longueur1, tokens2, longueur2);
      },
      ancragesDuFichier);
  return reussite();
}

std::string ligneEvaluation(std::string_view reference, const Evaluation& e) {
  return "Evaluation against " + std::string(reference) + " : P " + reel(e.precision) + " R " + reel(e.rappel) +
         " (sentence pairs weighted by their lengths), " + std::to_string(e.corrects) + " of " +
         std::to_string(e.couplesEvalues) + " pairs correct, " + std::to_string(e.couplesReference) +
         " pairs in the reference";
}

SuffixesTextes suffixesDuRun(const Run& g, const Reglages& r) {
  if (!r.memoire) return suffixesDesTextes(g, r.file1, r.file2);
  return {"." + r.parties1.langue, "." + r.parties2.langue, false};
}

IssuePipeline chargerMemoire(Run& g, const Reglages& r) {
  const Texte& t = g.textes[0];
  writeLog(g, "Lecture de la memoire de traduction " + r.file1);
  const std::string codage = r.encoding1Donne ? r.encoding1 : std::string(kCodageParMarque);
  if (!lireAlignement(g, g.textes, g, t.fichiers, kFormatMemoire, codage, g.textes[0].suffixe, g.textes[1].suffixe,
                      "orth"))
    return arret("the translation memory " + r.file1 + " gave no text in " + r.parties1.langue + " and " +
                 r.parties2.langue);
  return reussite();
}

IssuePipeline evaluer(Run& g, const Reglages& r) {
  if (!g.path) throw platform::PlatformError("the run has no work prefix");
  const std::string& p = *g.path;
  writeLog(g, "\n*** Evaluation de l'alignement par rapport a " + r.referenceFile);
  const std::string nonEvalue = "the alignment could not be scored against " + r.referenceFile;

  // Work file names are put together by appending: GCC 12 misreads the
  // operator+ of a string and a temporary at -O3.
  const bool importee = r.referenceFormat == "ces";
  std::string reference(importee ? std::string_view(p) : std::string_view(r.referenceFile));
  if (importee) {
    // The reference's sides are read as an anchor file's: by the languages
    // its name gives, else text 1 first.
    reference.append(kFichierReference);
    deleteifexists(g, reference);
    const PositionsAncrage pos = positionsAncrage(r.referenceFile, g.textes[0].langue(), g.textes[1].langue());
    const std::optional<std::uint32_t> liens =
        importerAlignement(g, g.textes, r.referenceFile, reference, "Al", pos.texte1, pos.texte2, 0);
    if (!liens || *liens == 0) {
      writeLog(g, "La reference " + r.referenceFile + " ne donne aucun lien de ces textes.");
      return echecApresExport(g, nonEvalue + ": it gives no link of these texts");
    }
  }

  EtatEval etat;
  std::string evalue(p);
  evalue.append(kFichierAlignement);
  const std::optional<Evaluation> e = evalAlignement(g, g.textes, etat, reference, evalue);
  if (!e) return echecApresExport(g, nonEvalue + ": it names sentences these texts do not have");
  platform::TextWriter& ecran = g.io.screen();
  ecran.line(ligneEvaluation(r.referenceFile, *e));
  ecran.flush();
  return reussite();
}

}  // namespace brivel
