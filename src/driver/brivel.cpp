#include "driver/brivel.h"

#include <cstdio>
#include <exception>

#include "align/distance.h"
#include "config/langues.h"
#include "config/session.h"
#include "driver/correspondances.h"
#include "driver/ecritures.h"
#include "driver/operations.h"
#include "driver/options.h"
#include "driver/pipeline.h"
#include "driver/setup.h"
#include "driver/sources.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

constexpr std::string_view kBanner = "brivel - sentence alignment of parallel texts";

// Ends a committed run that wrote no export: the failing step has written its
// own log lines; the user gets one line on standard error.
int echec(Run& g, std::string_view quoi) {
  g.io.screen().flush();
  std::fflush(stdout);
  std::fprintf(stderr, "brivel: %.*s, no export written (see %.*s)\n", static_cast<int>(quoi.size()), quoi.data(),
               static_cast<int>(kLogFileName.size()), kLogFileName.data());
  closeLog(g);
  return kExitFailed;
}

// The same when the failing step has printed its own line on standard error:
// one line is enough.
int echecSignale(Run& g) {
  g.io.screen().flush();
  std::fflush(stdout);
  closeLog(g);
  return kExitFailed;
}

// Standard error, for the warnings and refusals of the command line.
platform::TextWriter& erreurs() {
  static platform::TextWriter err(stderr, platform::LineEnd::lf);
  return err;
}

// How a committed run ends: the exit status, the line on standard error of a
// run that wrote no export, the log closed.
int terminer(Run& g, const IssuePipeline& issue) {
  if (!issue.aligne) return issue.signale ? echecSignale(g) : echec(g, issue.etape);
  closeLog(g);
  return kExitExported;
}

// The leftovers of earlier runs, before this one reads anything: the
// temporary files of runs that were killed, and the work stores of all but
// the newest runs.
void bornerTravaux(Run& g, const Reglages& r) {
  std::size_t enleves = platform::removeStaleTemporaries(fichierDefault);
  std::vector<std::string> lus{r.paramFile, r.anchorPointsFile, r.referenceFile};
  for (const std::string* motif : {&r.file1, &r.file2})
    for (const platform::FoundFile& f : platform::findFiles(*motif)) lus.push_back(f.path);
  const std::string courant = g.path ? platform::namePart(*g.path) : std::string();
  enleves += nettoyerTemp(travauxConserves(g.session), lus, courant);
  if (enleves > 0)
    writeLog(g, "Nettoyage de " + std::string(kTempFolder) + " : " + std::to_string(enleves) +
                    " fichier(s) de travaux anciens ou interrompus supprime(s).");
}

}  // namespace

int exporterResultat(Run& g, const Reglages& r) {
  return terminer(g,
                  executerEtapes(g, r, Etapes{Etape{std::string(kEtapeExport), std::string(kGroupeExport), exporter}}));
}

int executerBrivel(Run& g, const std::vector<std::string>& tokens) {
  platform::TextWriter& ecran = g.io.screen();
  // The usage asked for, and arguments that cannot make a run, are answered
  // before anything is written: no log, no temp folder, no export.
  if (demandeUsage(tokens)) {
    ecrireUsage(ecran);
    ecran.flush();
    return kExitHelp;
  }
  if (!tokens.empty() && tokens.front() == kCommandeFusion) return executerFusion(g, tokens);
  if (!tokens.empty() && tokens.front() == kCommandeImportLexique) return executerImportLexique(g, tokens);
  if (std::optional<std::string> refus = refusLigneCommande(tokens)) {
    ecran.flush();
    erreurs().line("brivel: " + *refus);
    erreurs().flush();
    return kExitUsage;
  }

  const Instant debut = maintenant();
  openLog(g, kLogFileName, platform::Buffering::full);
  g.io.selectScreen();
  ecran.newline();
  ecran.line(kBanner);
  ecran.newline();

  // The defaults never stop the set-up here: a session they leave without
  // RepertoireBrivel fails the reading of the command line below.
  if (!chargerdefault(g)) writeLog(g, "Les valeurs par defaut n'ont pas pu etre chargees.");
  creerPrefixeEtSession(g);
  // The pipeline builds the table again before aligning.
  if (!creerRepNormale(g)) writeLog(g, "La table de la loi normale n'a pas pu etre construite.");

  std::optional<Reglages> r = lireLigneCommande(tokens, g.session, ecran, erreurs());
  if (!r) {
    ecrireUsage(ecran);
    ecran.flush();
    closeLog(g);
    return kExitUsage;
  }
  // No file the run writes may take the place of one it reads, nor of
  // another one it writes: refused before anything is read or written.
  g.listelangues = lirelistelangues(g);
  const SuffixesTextes suffixes = suffixesDuRun(g, *r);
  if (std::optional<std::string> refus = refusEcritures(*r, suffixes.texte1, suffixes.texte2)) {
    ecran.flush();
    erreurs().line("brivel: " + *refus);
    erreurs().flush();
    closeLog(g);
    return kExitUsage;
  }
  assertVerbose(g, r->verbose);
  g.ouiATout = r->ouiATout;
  bornerTravaux(g, *r);

  // Committed: from here on a failure ends the run without the usage text.
  ecrireReglages(*r, ecran);
  ecran.flush();
  finEtape(g, "demarrage", debut);

  Etapes etapes = etapesDemandees(etapesDuRun(), *r);
  ajouterEtapesCorrespondances(etapes, *r);
  return terminer(g, executerEtapes(g, *r, etapes));
}

int mainBrivel(int argc, char** argv) {
  // The shell has split the command line already: argv[1..] is the token
  // list, so a quoted path with blanks stays one token.
  std::vector<std::string> tokens;
  for (int i = 1; i < argc; ++i) tokens.emplace_back(argv[i]);
  Run g;
  // A store or platform error that no helper turns into a failure ends the
  // run here, with the error report in the log.
  try {
    return executerBrivel(g, tokens);
  } catch (...) {
    g.io.screen().flush();
    return reportFatalError(g, std::current_exception());
  }
}

}  // namespace brivel
