/*
 * Turns the settings of a run into extra or replaced steps, and supplies the bodies of those
 * steps. etapesDemandees edits a list of steps by name; each step then works on the shared Run and
 * returns success or a failure that stops the sequence. The export steps close and reopen stores
 * under the same selectors, so each opens what it needs. Output names come from helpers used both
 * to announce files and to write them, which keeps the two in agreement. The merge and the word
 * list import are commands outside the steps: they check their arguments before writing and return
 * an exit code.
 */
#include "driver/operations.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cognates/apriori.h"
#include "cognates/prealignement.h"
#include "config/session.h"
#include "corresp/extraction.h"
#include "document/stores.h"
#include "driver/brivel.h"
#include "driver/fichiers.h"
#include "driver/pipeline.h"
#include "driver/setup.h"
#include "driver/sources.h"
#include "export/fusion.h"
#include "export/segments.h"
#include "export/sorties.h"
#include "foundation/cellal.h"
#include "foundation/cellindco.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/tools.h"
#include "foundation/wrappers.h"
#include "import/importation.h"
#include "import/lexique.h"
#include "import/tmx.h"
#include "lexicon/lexique.h"
#include "readers/lecture.h"

namespace brivel {

namespace {

// Added to the work prefix by evaluer to name the store that a "ces" reference is imported into.
constexpr std::string_view kFichierReference = "_Reference.dat";

std::string reel(double x) {
  char buf[32];
  // %g keeps six significant digits and drops trailing zeros, so 0.75 prints as 0.75 and 1.0 as 1;
  // 32 bytes are ample for any double in that form.
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

// A step that could not do its work once the export was written: the user
// learns both, in one line on standard error.
IssuePipeline echecApresExport(Run& g, const std::string& quoi,
                               const std::string& ecrit = "the export was written") {
  // What the screen writer and stdout still hold goes out first, so that the error line comes
  // after the messages that preceded it.
  g.io.screen().flush();
  std::fflush(stdout);
  std::fprintf(stderr, "brivel: %s (see %.*s); %s\n", quoi.c_str(), static_cast<int>(kLogFileName.size()),
               kLogFileName.data(), ecrit.c_str());
  std::fflush(stderr);
  // The flag says that the line is already printed, so that the caller need not print it again.
  return arret(quoi, true);
}

// .LANG1 and .LANG1-LANG2: a document's name made into its alignment's.
std::string deLangue(const Reglages& r) { return "." + r.parties1.langue; }
// With en and fr, deLangue gives ".en" and this gives ".en-fr".
std::string versLangues(const Reglages& r) { return "." + r.parties1.langue + "-" + r.parties2.langue; }

std::string sansExtension(const std::string& f) {
  const std::optional<std::string> e = extensionDe(f);
  // The dot goes with the extension; a name without one comes back whole.
  return e ? f.substr(0, f.size() - e->size() - 1) : f;
}

// The documents of a text read from several files, as its segment store
// recorded them.
std::vector<DocumentTexte> documentsDe(Run& g, std::string_view selecteur) {
  if (std::optional<FichiersTexte> f = nomDeFichiers(g, selecteur)) return documentsDeTexte(*f);
  // No recorded file list is not an error here: callers find no document and report that in their
  // own way.
  return {};
}

// A command of its own refused before it writes anything: one line on
// standard error.
int refuserCommande(Run& g, const std::string& ligne) {
  g.io.screen().flush();
  std::fflush(stdout);
  std::fprintf(stderr, "brivel: %s\n", ligne.c_str());
  std::fflush(stderr);
  return kExitUsage;
}

Etape etape(std::string_view nom, std::string_view groupe,
            std::function<IssuePipeline(Run&, const Reglages&)> executer) {
  return Etape{std::string(nom), std::string(groupe), std::move(executer)};
}

}  // namespace

// The list is taken by value, so the caller's own list stays as it was and the edited copy is
// returned.
Etapes etapesDemandees(Etapes etapes, const Reglages& r) {
  if (r.memoire) {
    // The memory's links are the alignment: nothing is extracted or searched.
    const bool remplace = etapes.remplacer(kEtapeLectureTexte1, etape(kEtapeLectureMemoire, kGroupeLecture, chargerMemoire));
    // The edits are made outside the assert because its expression is not evaluated when NDEBUG is
    // defined. The casts to void then keep the unused flags from raising a warning.
    const bool retires = etapes.retirer(kEtapeLectureTexte2) && etapes.retirer(kEtapeAncrages) &&
                         etapes.retirer(kEtapeTableNormale) && etapes.retirer(kEtapeAlignement);
    assert(remplace && retires && "the steps of a run read and align both texts");
    (void)remplace;
    (void)retires;
  }
  // Either setting brings in the same step, which decides for itself which of its two parts to do.
  if (r.cognatePrealign == "yes" || !r.aprioriCount.empty()) {
    const bool insere = etapes.insererApres(kEtapeAncrages, etape(kEtapeCognats, kGroupeAncrage, prealignerParCognats));
    assert(insere && "the cognate stages follow the anchors, which a translation memory has not");
    (void)insere;
  }
  // Names the step after which the next one is inserted. The lexicon does not move it, so steps
  // inserted later come before the lexicon: with everything asked for, the order is export,
  // segmented documents, token links, lexicon, evaluation.
  std::string_view dernierExport = kEtapeExport;
  if (r.exportParDocument) {
    const bool remplace =
        etapes.remplacer(kEtapeExport, etape(kEtapeExportParDocument, kGroupeExport, exporterParDocument));
    assert(remplace && "a run ends with its export");
    (void)remplace;
    dernierExport = kEtapeExportParDocument;
  }
  if (r.lexicon) {
    const bool insere = etapes.insererApres(dernierExport, etape(kEtapeLexique, kGroupeExport, construireLexique));
    assert(insere && "a run ends with its export");
    (void)insere;
  }
  if (!r.exportDocuments.empty()) {
    const bool insere = etapes.insererApres(dernierExport, etape(kEtapeDocuments, kGroupeExport, exporterDocuments));
    assert(insere && "a run ends with its export");
    (void)insere;
    dernierExport = kEtapeDocuments;
  }
  if (!r.exportLinks.empty()) {
    const bool insere =
        etapes.insererApres(dernierExport, etape(kEtapeLiensDesMots, kGroupeExport, exporterLiensDesMots));
    assert(insere && "a run ends with its export");
    (void)insere;
  }
  // The evaluation is appended, not inserted, so it runs after all the exports and a failure in it
  // leaves them written.
  if (!r.referenceFile.empty()) etapes.ajouter(etape(kEtapeEvaluation, kGroupeEvaluation, evaluer));
  return etapes;
}

IssuePipeline prealignerParCognats(Run& g, const Reglages& r) {
  if (!r.aprioriCount.empty()) {
    const std::string libelle = platform::namePart(r.file1) + " " + platform::namePart(r.file2);
    // The count comes before the cognate search, and a count that cannot be made ends the run
    // there.
    if (!compteAncragesApriori(g, g.textes, g.ancrage, libelle, r.aprioriCount))
      return arret("the a-priori anchor count could not be made");
  }
  // The step is also present when only the count was asked for; the search is then left out.
  if (r.cognatePrealign != "yes") return reussite();
  // True only for an anchor file in "dat" format; a file in another format is treated here like no
  // anchor file. The result of the search below is dropped, so the step succeeds whatever it
  // returns.
  const bool ancragesDuFichier = !r.anchorPointsFile.empty() && r.anchorPointsFormat == "dat";
  (void)prealigneCognats2(
      g, g.textes, g,
      [&g](const listetoken& tokens1, std::uint32_t longueur1, const listetoken& tokens2, std::uint32_t longueur2) {
        // Binds the run's own state and the "cognat" kind, so that the search has only two token
        // lists and their lengths to hand over.
        return sommeCorresp(g, g, g.corresp, "cognat", tokens1, longueur1, tokens2, longueur2);
      },
      ancragesDuFichier);
  return reussite();
}

std::string dossierExports(const Reglages& r) {
  // With several pairs the folder of the first export stands for all of them.
  return platform::folderPart(r.exportsParPaire.empty() ? r.exportFile : r.exportsParPaire.front());
}

// One name per file of text 1, in the order of r.paires.texte1. exporterDocuments relies on that
// order when it uses one index for both lists.
std::vector<std::string> exportsParDocument(const Reglages& r) {
  std::vector<std::string> v;
  for (const std::string& f : r.paires.texte1)
    v.push_back(nomExportDocument(dossierExports(r), r.exportFormat, deLangue(r), versLangues(r),
                                  platform::namePart(f)));
  return v;
}

std::vector<std::pair<std::string, std::string>> documentsSegmentes(const Reglages& r, const std::string& suffixe1,
                                                                    const std::string& suffixe2) {
  std::vector<std::pair<std::string, std::string>> v;
  // An empty format means that no segmented document was asked for.
  if (r.exportDocuments.empty()) return v;
  std::vector<std::string> exports;
  // The same three cases as the export itself: one per document, one per pair, or a single file.
  // The per-document case is tested first and wins over the others.
  if (r.exportParDocument) exports = exportsParDocument(r);
  else if (!r.exportsParPaire.empty()) exports = r.exportsParPaire;
  else exports.push_back(r.exportFile);
  for (const std::string& e : exports) {
    // The format takes the place of the export's extension: "out/corpus.en-fr.ces" with the format
    // "html" gives "out/corpus.en-fr.html", from which the names of the two sides are made.
    std::string nom = sansExtension(e);
    nom += '.';
    nom += r.exportDocuments;
    v.push_back(fichiersCotesTxt12(nom, suffixe1, suffixe2));
  }
  return v;
}

// Lists the files the optional steps will write, each with the words that describe it in a
// message. The names come from the helpers the steps use, so a change of naming in one of those
// helpers reaches this list too.
std::vector<FichierDuRun> fichiersDesOperations(const Reglages& r, const std::string& suffixe1,
                                                const std::string& suffixe2) {
  std::vector<FichierDuRun> v;
  if (!r.exportLinks.empty()) v.push_back({r.exportLinks, "the token-link file"});
  if (r.exportParDocument)
    for (const std::string& e : exportsParDocument(r)) {
      v.push_back({e, "the export file"});
      // In this format an export is three files: the export itself and one for each side.
      if (r.exportFormat == "txt12") {
        const auto [c1, c2] = fichiersCotesTxt12(e, suffixe1, suffixe2);
        v.push_back({c1, "the side file"});
        v.push_back({c2, "the side file"});
      }
    }
  if (r.lexicon)
    for (const std::string& p : pagesLexique(r)) v.push_back({p, "the lexicon page"});
  for (const auto& [d1, d2] : documentsSegmentes(r, suffixe1, suffixe2)) {
    v.push_back({d1, "the segmented document"});
    v.push_back({d2, "the segmented document"});
  }
  return v;
}

std::string fichierLexique(const Reglages& r) {
  // A single export file takes precedence; otherwise the first pair's export lends its name.
  // "out/corpus.en-fr.ces" gives "out/corpus.en-fr.lexicon.html".
  const std::string e = !r.exportFile.empty()       ? r.exportFile
                        : r.exportsParPaire.empty() ? std::string()
                                                    : r.exportsParPaire.front();
  return sansExtension(e) + ".lexicon.html";
}

std::vector<std::string> pagesLexique(const Reglages& r) {
  const std::string cadres = fichierLexique(r);
  // Only ".html" comes off, so the other two pages are "out/corpus.en-fr.lexicon_lex.html" and
  // "out/corpus.en-fr.lexicon_bitext.html" in the same example.
  const std::string base = sansExtension(cadres);
  return {cadres, base + "_lex.html", base + "_bitext.html"};
}

IssuePipeline construireLexique(Run& g, const Reglages& r) {
  DemandeLexique d;
  // Only the main page is named in the request; pagesLexique derives the names of the other two
  // from it.
  d.sortie = fichierLexique(r);
  d.motifSource = r.lexiconSource;
  d.motifCible = r.lexiconTarget;
  if (!creeLexique(g, g.textes, g.exportation, g.lexique, d))
    return echecApresExport(g, "the lexicon " + d.sortie + " could not be written");
  return reussite();
}

IssuePipeline exporterParDocument(Run& g, const Reglages& r) {
  // Nothing has been exported yet at this point, so the failure is a plain arret and not
  // echecApresExport.
  if (!ouvreInFile(g, kFichierAlignement, kDbAlignement)) return arret("no alignment was made");
  const std::vector<DocumentTexte> documents = documentsDe(g, kDbSegment1);
  store::Index& index = g.stores.get(kDbAlignement).openIndex("index1");
  const std::size_t ecrits = exporterAlignementMultiple(g, g.textes, g.exportation, dossierExports(r), r.exportFormat,
                                                        r.exportEncoding, index, deLangue(r), versLangues(r), documents);
  retractVerbose(g);
  // Both stores are closed before the report; a later step that needs the alignment selector has
  // to open a file under it again.
  db_ferme(g, kDbAlignement);
  db_ferme(g, kSessionSelector);
  platform::TextWriter& ecran = g.io.screen();
  for (const DocumentTexte& d : documents) {
    // The name is rebuilt with the arguments given to the exporter, so that the file looked for is
    // the one it was asked to write.
    const std::string f = nomExportDocument(dossierExports(r), r.exportFormat, deLangue(r), versLangues(r), d.nom);
    if (platform::fileExists(f)) ecran.line("Alignment written to " + f);
  }
  ecran.flush();
  // With 5 documents and 3 written, the message says 2 of the 5. An empty list is tested apart,
  // because 0 < 0 would let it pass as a success.
  if (documents.empty() || ecrits < documents.size())
    return echecApresExport(g, std::to_string(documents.size() - ecrits) + " of the " +
                                   std::to_string(documents.size()) + " documents got no alignment",
                            "the others were written");
  return reussite();
}

IssuePipeline exporterDocuments(Run& g, const Reglages& r) {
  const std::vector<std::pair<std::string, std::string>> fichiers =
      documentsSegmentes(r, g.textes[0].suffixe, g.textes[1].suffixe);
  std::vector<std::string> ecrits, manquants;
  // Sorts each file into one of two lists; it counts as written only if the exporter succeeded and
  // the file exists.
  const auto ecrire = [&](bool ok, const std::string& f) { (ok && platform::fileExists(f) ? ecrits : manquants).push_back(f); };
  if (!r.exportParDocument && r.exportsParPaire.empty()) {
    // fichiers[0] exists here: the step is inserted only when a format is set, and this branch is
    // the case where documentsSegmentes makes exactly one entry.
    ecrire(exporterDbSegment(g, kDbSegment1, fichiers[0].first, r.exportDocuments, r.exportEncoding),
           fichiers[0].first);
    ecrire(exporterDbSegment(g, kDbSegment2, fichiers[0].second, r.exportDocuments, r.exportEncoding),
           fichiers[0].second);
  } else {
    // Each pair of files is a pair of documents: the segments each file gave.
    const std::vector<DocumentTexte> documents1 = documentsDe(g, kDbSegment1), documents2 = documentsDe(g, kDbSegment2);
    // A translation memory holds both texts in one file, so the names of text 1 serve for both
    // sides.
    const listechaine& noms2 = r.memoire ? r.paires.texte1 : r.paires.texte2;
    for (std::size_t k = 0; k < fichiers.size() && k < r.paires.texte1.size(); ++k)
      for (int t = 1; t <= 2; ++t) {
        const std::string& f = t == 1 ? fichiers[k].first : fichiers[k].second;
        const std::vector<DocumentTexte>& documents = t == 1 ? documents1 : documents2;
        // The second list may be shorter than the first; past its end the name is left empty
        // instead of reading out of range.
        const std::string nom = k < (t == 1 ? r.paires.texte1 : noms2).size()
                                    ? platform::namePart((t == 1 ? r.paires.texte1 : noms2)[k])
                                    : std::string();
        const auto d = std::find_if(documents.begin(), documents.end(),
                                    [&](const DocumentTexte& x) { return x.nom == nom; });
        // t runs from 1 to 2 and the texts are numbered from 0. The pointer may be null, which is
        // handled below like a document that is not found.
        store::Index* index = g.textes[static_cast<std::size_t>(t - 1)].treesegnum;
        if (d == documents.end() || index == nullptr) {
          writeLog(g, "Aucun segment du document " + nom + " : " + f + " n'est pas ecrit.");
          manquants.push_back(f);
          continue;
        }
        // The exporter takes the name without its extension, so the format and its dot are cut
        // off: "out/a.en.xml" with "xml" is 12 - 3 - 1 = 8 characters, "out/a.en". This needs f to
        // end with the format, as documentsSegmentes makes it.
        const std::string base = f.substr(0, f.size() - r.exportDocuments.size() - 1);
        ecrire(exporterdbsegmentmultiple2(g, t == 1 ? kDbSegment1 : kDbSegment2, *index, "", r.exportDocuments,
                                          r.exportEncoding, base, d->premier, d->dernier),
               f);
      }
  }
  platform::TextWriter& ecran = g.io.screen();
  for (const std::string& f : ecrits) ecran.line("Segmented document written to " + f);
  ecran.flush();
  // All the files are tried before the step fails; the message names the first missing one only.
  if (!manquants.empty())
    return echecApresExport(g, "the segmented document " + manquants.front() + " was not written");
  return reussite();
}

IssuePipeline exporterLiensDesMots(Run& g, const Reglages& r) {
  const std::string nonEcrit = "the token links were not written to " + r.exportLinks;
  // The exporter walks the store open as the alignment, which the exports
  // have closed.
  db_ferme(g, kDbAlignement);
  // The correspondence file is opened under the alignment's selector, so from here until it is
  // closed that selector no longer means the alignment.
  if (!ouvreInFile(g, kFichierCorresp, kDbAlignement))
    return echecApresExport(g, nonEcrit + ": the learning extracted no word correspondence");
  // The learning pairs the sentinel segments around the text too: their
  // correspondences, first and last, name no token and are left out.
  const store::Store& s = g.stores.get(kDbAlignement);
  // True as soon as one identifier on either side is not empty.
  const auto nommeUnToken = [](const cellindco& c) {
    for (const listechaine* ids : {&c.ids1, &c.ids2})
      for (const std::string& id : *ids)
        if (!id.empty()) return true;
    return false;
  };
  std::optional<store::Ref> premier, dernier;
  std::size_t liens = 0, avant = 0;
  for (std::optional<store::Ref> ref = s.first(""); ref; ref = s.next(*ref)) {
    // Counts the records after the first one kept. For empty, A, B, empty, C, empty, it reaches 3
    // at C, so liens is 4: the records from A to C, with the empty one between them. The last
    // empty record raises avant but leaves liens alone, because the loop continues before liens is
    // set.
    if (premier) ++avant;
    if (!nommeUnToken(s.read<cellindco>(*ref))) continue;
    if (!premier) premier = ref;
    dernier = ref;
    liens = avant + 1;
  }
  if (!premier || !dernier) {
    // Each way out after the opening closes the store, so that the selector is not left on the
    // correspondences.
    db_ferme(g, kDbAlignement);
    return echecApresExport(g, nonEcrit + ": the learning found no word correspondence in the alignment");
  }
  const bool ecrit = exporterCorrespondances(g, r.exportLinks, "cesalign", r.exportEncoding, *premier, *dernier);
  db_ferme(g, kDbAlignement);
  if (!ecrit || !platform::fileExists(r.exportLinks)) return echecApresExport(g, nonEcrit);
  platform::TextWriter& ecran = g.io.screen();
  ecran.line("Token links written to " + r.exportLinks + " (" + std::to_string(liens) + " links)");
  ecran.flush();
  return reussite();
}

int executerFusion(Run& g, const std::vector<std::string>& tokens) {
  const auto refus = [&g](const std::string& ligne) { return refuserCommande(g, ligne); };
  // Four tokens are the command itself, the output folder and two files.
  if (tokens.size() < 4)
    return refus("-merge needs an output folder and two cesAlign files or more: brivel -merge OUTPUT_FOLDER FILE...");
  std::string dossier = tokens[1];
  if (!platform::dirExists(dossier)) return refus("-merge: the output folder " + dossier + " is not a folder");
  // The base name is appended straight to the folder, so the separator has to be there.
  if (!platform::isSeparator(dossier.back())) dossier += '/';
  const listechaine fichiers(tokens.begin() + 2, tokens.end());

  listechaine paires, langues;
  // Adds a value once and keeps the order of first appearance, on which the names and order of the
  // outputs depend.
  const auto ajouter = [](listechaine& l, const std::string& x) {
    if (std::find(l.begin(), l.end(), x) == l.end()) l.push_back(x);
  };
  for (const std::string& f : fichiers) {
    if (!platform::fileExists(f)) return refus("-merge: " + f + " is not found");
    const std::string nom = platform::namePart(f);
    const std::optional<std::string> ext = extensionDe(nom);
    std::optional<std::pair<std::string, std::string>> paire;
    // The language pair is the extension before the last: "corpus.en-fr.ces" loses 4 of its 16
    // characters, and the extension of "corpus.en-fr" is "en-fr".
    if (ext)
      if (const std::optional<std::string> p = extensionDe(nom.substr(0, nom.size() - ext->size() - 1)))
        paire = paireDeLangues(*p);
    if (!paire)
      return refus("-merge: the name of " + f +
                   " gives no language pair (NAME.LANG1-LANG2.EXT, eg. corpus.en-fr.ces)");
    // The input pairs come first, then those the closure adds. Files en-fr and en-de give the
    // languages en, fr, de, and the loop below adds fr-de, hence three outputs. Had a file been
    // de-fr, that order would be kept and fr-de not added.
    ajouter(paires, paire->first + "-" + paire->second);
    ajouter(langues, paire->first);
    ajouter(langues, paire->second);
  }
  // The pairs that only the closure joins.
  for (std::size_t i = 0; i < langues.size(); ++i)
    for (std::size_t j = i + 1; j < langues.size(); ++j)
      if (std::find(paires.begin(), paires.end(), langues[j] + "-" + langues[i]) == paires.end())
        ajouter(paires, langues[i] + "-" + langues[j]);

  std::string base = dossier;
  // All outputs take the prefix of the first input: folder "out/" and "corpus.en-fr.ces" give
  // "out/corpus", then "out/corpus.fr-de.ces" for the added pair.
  base.append(prefixe(platform::namePart(fichiers.front())));
  listechaine sorties;
  for (const std::string& p : paires) sorties.push_back(base + "." + p + ".ces");
  // Each output is compared with each input before anything is opened for writing, since inputs
  // may lie in the output folder.
  for (const std::string& s : sorties)
    for (const std::string& f : fichiers)
      if (platform::sameFile(s, f)) return refus("-merge: the merged file " + s + " would overwrite the input " + f);

  // The log is opened only after the last refusal, so a refused command leaves the log file alone.
  openLog(g, kLogFileName, platform::Buffering::full);
  g.io.selectScreen();
  // Two files are sorted by the first language of the first; more by the
  // languages as the merge of the list gathers them.
  const std::string listePaires = concatListeChaineSep(paires, " ");
  const bool fusionne = fichiers.size() == 2
                            ? clotureTransitive(g, fichiers[0], fichiers[1], base, listePaires, 0)
                            : clotureTransitive2(g, fichiers, base, listePaires, 0);
  std::size_t ecrites = 0;
  // The outputs are counted on disk under the names worked out above, whatever the merge itself
  // returned.
  for (const std::string& s : sorties) ecrites += platform::fileExists(s) ? 1 : 0;
  g.io.screen().flush();
  closeLog(g);
  if (!fusionne || ecrites < sorties.size()) {
    std::fflush(stdout);
    std::fprintf(stderr, "brivel: the merge wrote %zu of its %zu files (see %.*s)\n", ecrites, sorties.size(),
                 static_cast<int>(kLogFileName.size()), kLogFileName.data());
    return kExitFailed;
  }
  return kExitExported;
}

int executerImportLexique(Run& g, const std::vector<std::string>& tokens) {
  const std::string commande(kCommandeImportLexique);
  const auto refus = [&g](const std::string& ligne) { return refuserCommande(g, ligne); };
  if (tokens.size() < 2 || tokens.size() > 3 || tokens[1].empty())
    return refus(commande + " takes a word list and, after it, the lexicon store to write: brivel " + commande +
                 " FILE [STORE]");
  const std::string& source = tokens[1];
  // Without a second argument the store lies beside the list: "words.txt" gives "words.dat".
  const std::string cible = tokens.size() > 2 ? tokens[2] : sansExtension(source) + ".dat";
  std::error_code ec;
  // The overload with an error code returns false instead of throwing, so a path that cannot be
  // examined is refused as not found.
  if (!std::filesystem::exists(source, ec)) return refus(commande + ": " + source + " is not found");
  if (cible.empty() || platform::isSeparator(cible.back()) || platform::dirExists(cible))
    return refus(commande + ": " + cible + " is not a file name (the lexicon store is a file)");
  // A bare file name has an empty folder part and skips this test: it goes to the current folder.
  if (const std::string dossier = platform::folderPart(cible); !dossier.empty() && !platform::dirExists(dossier))
    return refus(commande + ": the folder " + dossier + " of the lexicon store does not exist");
  // This also catches the default name: a list called "words.dat" given alone would have itself as
  // its target.
  if (platform::sameFile(cible, source))
    return refus(commande + ": the lexicon store " + cible + " would replace the word list " + source +
                 " (name the store after it)");
  // The log is opened just below and must not be the same file as the store.
  for (const std::string_view propre : {kLogFileName, fichierDefault})
    if (platform::sameFile(cible, propre))
      return refus(commande + ": the lexicon store " + cible + " would replace brivel's " + std::string(propre));

  openLog(g, kLogFileName, platform::Buffering::full);
  g.io.selectScreen();
  // The import's log lines are the user's report: the screen shows them too.
  assertVerbose(g, "yes");
  writeLog(g, "Importation de la liste de mots " + source + " dans le lexique " + cible);
  // Three outcomes follow: no value when the list could not be read, a value with ligneArret when
  // the import stopped at a bad line, and a value without it when it reached the end.
  const std::optional<BilanImportLexique> bilan = importerLexique(g, source, cible);
  platform::TextWriter& ecran = g.io.screen();
  // A partial import prints no success line here; the message on standard error tells what the
  // store holds.
  if (bilan && !bilan->ligneArret) ecran.line((bilan->copie ? "Lexicon store copied to " : "Lexicon written to ") + cible);
  ecran.flush();
  // The log is closed before the messages below send the user to it.
  closeLog(g);
  std::fflush(stdout);
  if (!bilan) {
    std::fprintf(stderr, "brivel: the word list %s could not be read (see %.*s); no lexicon store written\n",
                 source.c_str(), static_cast<int>(kLogFileName.size()), kLogFileName.data());
    return kExitFailed;
  }
  // Merged counts are only a notice: the exit code still depends on ligneArret alone.
  if (bilan->confondues > 0)
    std::fprintf(stderr,
                 "brivel: pairs alike in their first %d bytes share one count: %u counted with another pair (see "
                 "%.*s)\n",
                 kCleLexiqueMots, bilan->confondues, static_cast<int>(kLogFileName.size()), kLogFileName.data());
  if (bilan->ligneArret) {
    std::fprintf(stderr,
                 "brivel: line %u of %s is not SOURCE<tab>TARGET: the import stopped there, and %s holds the %u "
                 "pairs before it\n",
                 *bilan->ligneArret, source.c_str(), cible.c_str(), bilan->paires);
    // The command fails even though the store holds the pairs read before the bad line.
    return kExitFailed;
  }
  return kExitExported;
}

std::string ligneEvaluation(std::string_view reference, const Evaluation& e) {
  return "Evaluation against " + std::string(reference) + " : P " + reel(e.precision) + " R " + reel(e.rappel) +
         " (sentence pairs weighted by their lengths), " + std::to_string(e.corrects) + " of " +
         std::to_string(e.couplesEvalues) + " pairs correct, " + std::to_string(e.couplesReference) +
         " pairs in the reference";
}

SuffixesTextes suffixesDuRun(const Run& g, const Reglages& r) {
  // A memory is one file for two languages, so the suffixes come from the languages asked for,
  // such as ".en" and ".fr", and not from the file names.
  if (!r.memoire) return suffixesDesTextes(g, r.file1, r.file2);
  return {"." + r.parties1.langue, "." + r.parties2.langue, false};
}

IssuePipeline chargerMemoire(Run& g, const Reglages& r) {
  const Texte& t = g.textes[0];
  writeLog(g, "Lecture de la memoire de traduction " + r.file1);
  // An encoding given by the user wins; only without one is kCodageParMarque passed.
  const std::string codage = r.encoding1Donne ? r.encoding1 : std::string(kCodageParMarque);
  // One call loads both texts from the files of text 1. The two suffixes say which language goes
  // to which side, which is why the step can replace both text readings.
  if (!lireAlignement(g, g.textes, g, t.fichiers, kFormatMemoire, codage, g.textes[0].suffixe, g.textes[1].suffixe,
                      "orth"))
    return arret("the translation memory " + r.file1 + " gave no text in " + r.parties1.langue + " and " +
                 r.parties2.langue);
  return reussite();
}

IssuePipeline evaluer(Run& g, const Reglages& r) {
  // The work files are named from this prefix, so without it there is no alignment file to score.
  if (!g.path) throw platform::PlatformError("the run has no work prefix");
  const std::string& p = *g.path;
  writeLog(g, "\n*** Evaluation de l'alignement par rapport a " + r.referenceFile);
  const std::string nonEvalue = "the alignment could not be scored against " + r.referenceFile;

  // Work file names are put together by appending: GCC 12 misreads the
  // operator+ of a string and a temporary at -O3.
  const bool importee = r.referenceFormat == "ces";
  // A reference that is not "ces" is read in place under its own name. For "ces" the string starts
  // as the work prefix and is completed below. Both branches are made views to give the
  // conditional one type.
  std::string reference(importee ? std::string_view(p) : std::string_view(r.referenceFile));
  if (importee) {
    // The reference's sides are read as an anchor file's: by the languages
    // its name gives, else text 1 first.
    reference.append(kFichierReference);
    // A store left under that name is removed first, so that the import starts from nothing.
    deleteifexists(g, reference);
    const PositionsAncrage pos = positionsAncrage(r.referenceFile, g.textes[0].langue(), g.textes[1].langue());
    const std::optional<std::uint32_t> liens =
        importerAlignement(g, g.textes, r.referenceFile, reference, "Al", pos.texte1, pos.texte2, 0);
    // No value and zero links end the same way: there is nothing to score against.
    if (!liens || *liens == 0) {
      writeLog(g, "La reference " + r.referenceFile + " ne donne aucun lien de ces textes.");
      return echecApresExport(g, nonEvalue + ": it gives no link of these texts");
    }
  }

  EtatEval etat;
  // The alignment scored is the run's own work file, the one the exports are made from, and not an
  // exported file.
  std::string evalue(p);
  evalue.append(kFichierAlignement);
  const std::optional<Evaluation> e = evalAlignement(g, g.textes, etat, reference, evalue);
  // The exports are already written by now, so the failure is reported together with that fact.
  if (!e) return echecApresExport(g, nonEvalue + ": it names sentences these texts do not have");
  platform::TextWriter& ecran = g.io.screen();
  ecran.line(ligneEvaluation(r.referenceFile, *e));
  ecran.flush();
  return reussite();
}

}  // namespace brivel
