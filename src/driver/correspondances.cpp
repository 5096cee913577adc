/*
 * Puts lexical correspondence steps around the alignment in a run's step list. Before it, a
 * parameter store may be opened so that its weights count in the alignment; after it, the store is
 * closed unsaved, and an optional learning step opens it again, updates it and saves it. The steps
 * share g.corresp and the store selected by kDbParamCorr, so the closing step has to come before
 * learning. Each step returns either reussite() or an arret() carrying the message for the user.
 */
#include "driver/correspondances.h"

#include "config/session.h"
#include "corresp/corresp.h"
#include "document/stores.h"
#include "driver/pipeline.h"
#include "foundation/cellal.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

constexpr std::string_view kDbLiensAppris = "dbalign";
constexpr std::string_view kCleIndexAppris = "orth";

// Unset parameters count as 1 and 0, so a run that sets neither asks for no weights.
bool poidsDemandes(const Run& g) { return g.transitionsfixes.value_or(1) == 0 && g.indicelex.value_or(0) == 2; }

// The shipped stop list of a text's language, or none when there is none.
std::string stopListeDe(Run& g, const Texte& t) {
  // The suffix keeps its dot: ".en" gives "param/stoplist.en.txt". No separator is added after
  // RepertoireBrivel, so the field has to end with one.
  const std::string f = lireChampSession(g, "RepertoireBrivel") + "param/stoplist" + t.suffixe + ".txt";
  return platform::fileExists(f) ? f : std::string();
}

void fermerSansEnregistrer(Run& g, const std::string& fichier) {
  retractsParam(g.corresp);
  fermerStopList(g, g.corresp);
  // Cleared before the close, so that this use of the store is not taken for a change to keep.
  g.corresp.modifdbparamcorr = false;
  (void)fermerDbParamCorr(g, g.corresp, fichier);
}

IssuePipeline ouvrirPoidsLexicaux(Run& g, const Reglages& r) {
  if (!poidsDemandes(g)) return reussite();
  const std::optional<std::string> fichier = fichierParamCorr(g, r);
  // Weights are optional: without a file the run aligns unweighted, and only a store that exists
  // but cannot be opened stops it.
  if (!fichier || !platform::fileExists(*fichier)) {
    writeLog(g,
             "Aucun fichier de parametres pour les correspondances lexicales : les paires de phrases ne sont "
             "pas ponderees par leurs correspondances.");
    return reussite();
  }
  writeLog(g, "Ouverture des fichiers de parametres pour les correspondances lexicales.");
  if (!ouvrirDbParamCorr(g, g.corresp, *fichier))
    return arret("the correspondence parameters of " + *fichier + " could not be opened");
  if (!creerStopList(g, g.corresp) || !assertsParam(g.corresp)) {
    writeLog(g, "Les parametres de " + *fichier + " ne donnent pas de poids : il faut au prealable apprendre.");
    fermerSansEnregistrer(g, *fichier);
  }
  return reussite();
}

IssuePipeline fermerPoidsLexicaux(Run& g, const Reglages& r) {
  // Nothing is open when no weights were asked for, no file was found, or the opening step gave up
  // and closed the store itself.
  if (!g.stores.isOpen(kDbParamCorr)) return reussite();
  if (const std::optional<std::string> fichier = fichierParamCorr(g, r)) fermerSansEnregistrer(g, *fichier);
  return reussite();
}

IssuePipeline apprendre(Run& g, const Reglages& r) {
  const std::optional<std::string> fichier = fichierParamCorr(g, r);
  if (!fichier) return arret("learning needs a correspondence parameter file: give -corresp_file FILE");
  // Stop lists are chosen only when the store is created; an existing file is opened as it is.
  if (!platform::fileExists(*fichier) &&
      !creerDbParamCorr(g, *fichier, stopListeDe(g, g.textes[0]), stopListeDe(g, g.textes[1]), kCleIndexAppris))
    return arret("the correspondence parameter file " + *fichier + " could not be created");
  writeLog(g, "Ouverture des fichiers de parametres pour les correspondances lexicales.");
  if (!ouvrirDbParamCorr(g, g.corresp, *fichier))
    return arret("the correspondence parameters of " + *fichier + " could not be opened");
  if (!creerStopList(g, g.corresp)) {
    (void)fermerDbParamCorr(g, g.corresp, *fichier);
    return arret("the stop lists of " + *fichier + " could not be read");
  }
  std::uint32_t appris = 0;
  // Both number indexes are dereferenced below, so without either handle this source is skipped.
  if (r.learn == "yes" && g.textes[0].treesegnum && g.textes[1].treesegnum &&
      ouvreInFile(g, kFichierAlignement, kDbLiensAppris)) {
    appris += apprendreLiens(g, g.corresp, 1, kDbLiensAppris, "", kDbSegment1, *g.textes[0].treesegnum, kDbSegment2,
                             *g.textes[1].treesegnum);
    db_ferme(g, kDbLiensAppris);
    if (appris > 0) marquerP0Perime(g);
  }
  if (!r.learnCorpus.empty()) {
    CorpusAppris corpus;
    corpus.alignFile = r.learnCorpus;
    corpus.alignFormat = std::string(kFormatLignesAlignees);
    // Read after the run's own links are learnt, so only the corpus's additions count: nbbin going
    // from 1200 to 1260 adds 60.
    const std::uint32_t avant = g.corresp.nbbin.value_or(0);
    if (calcCoocTrad(g, g.corresp, corpus)) appris += g.corresp.nbbin.value_or(0) - avant;
  }
  fermerStopList(g, g.corresp);
  writeLog(g, "Couples appris : " + std::to_string(appris));
  // With nothing learnt the P0 values stay as they are, but the extraction and the save below
  // still run.
  if (appris > 0 && !calcP0(g, g.corresp)) {
    fermerSansEnregistrer(g, *fichier);
    return arret("the P0 values of " + *fichier + " could not be computed");
  }
  (void)lanceExtractCorresp(g, g, g.corresp, g.textes);
  if (!enregistrerDbParamCorr(g, g.corresp, *fichier))
    return arret("the correspondence parameters could not be saved in " + *fichier);
  return reussite();
}

}  // namespace

std::optional<std::string> fichierParamCorr(const Run& run, const Reglages& r) {
  if (!r.correspFile.empty()) return r.correspFile;
  if (run.paramcorr && !run.paramcorr->empty()) return *run.paramcorr;
  return std::nullopt;
}

// The weight steps are inserted whatever the settings, because they test the parameters in g when
// they run. Learning is placed relative to the closing step, which must therefore be inserted
// first: poids lexicaux, alignement, fin des poids lexicaux, apprentissage.
void ajouterEtapesCorrespondances(Etapes& etapes, const Reglages& r) {
  const auto etape = [](std::string_view nom, auto f) {
    return Etape{std::string(nom), std::string(kGroupeAlignement), f};
  };
  (void)etapes.insererAvant(kEtapeAlignement, etape(kEtapePoidsLexicaux, ouvrirPoidsLexicaux));
  (void)etapes.insererApres(kEtapeAlignement, etape(kEtapeFinPoidsLexicaux, fermerPoidsLexicaux));
  if (r.learn == "yes" || !r.learnCorpus.empty())
    (void)etapes.insererApres(kEtapeFinPoidsLexicaux, etape(kEtapeApprentissage, apprendre));
}

}  // namespace brivel
