/*
 * Turns the input files of one text into a token store and a segment store, or takes a stored
 * segment file with its token file, and adds the counts to the statistics store. lireDocument
 * empties the reader state and then branches: "dat" goes to lireDocumentDat, which takes the
 * counts from the stored files, while other formats go to lireEtEnregistrer. That one creates the
 * stores, puts their indexes and zeroed counters into `etat`, and runs lirefichiers, which hands
 * each opened file to lirefichier. The counters left in `etat` then decide, through verifiernbseg,
 * whether the stores are completed and saved or dropped. Stores are reached by selector, so each
 * has to be closed before its selector serves another file.
 */
#include "readers/lecturedocument.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "config/stats.h"
#include "document/enregistrement.h"
#include "document/parametres_xml.h"
#include "document/segmentation.h"
#include "document/stores.h"
#include "foundation/codes.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/tools.h"
#include "foundation/wrappers.h"
#include "readers/lecture.h"

namespace brivel {

namespace {

constexpr std::string_view kInput = "input";
constexpr std::string_view kRefus = "Fichier vide ou illisible !";

// Cuts at the last dot only and drops the dot too; a name without one comes back whole.
std::string sansExtension(std::string_view nom) {
  std::size_t p = nom.rfind('.');
  return std::string(p == std::string_view::npos ? nom : nom.substr(0, p));
}

void journalResume(EtatFondation& g, std::string_view nom, std::uint32_t nbSeg, std::uint32_t nbOcc,
                   std::uint32_t nbTok) {
  writeLogLC(g, {std::string(nom), " : ", std::to_string(nbSeg), " phrases, ", std::to_string(nbOcc),
                 " occurrences, ", std::to_string(nbTok), " tokens."});
  g.io.screen().newline();
}

// The counts a reading adds to the statistics store, in the order it adds
// them; each chain is the count's name followed by the text's suffix.
constexpr std::array<std::string_view, 4> kComptesLecture{"NbSeg", "NbTok", "NbOcc", "NbCar"};

// The token count stands before the occurrence count here, the reverse of journalResume. Both have
// the same type, so swapped arguments would compile unnoticed.
void ajouterStats(EtatFondation& g, std::string_view suffixe, std::uint32_t nbSeg, std::uint32_t nbTok,
                  std::uint32_t nbOcc, std::optional<std::uint32_t> nbCar) {
  store::Store& s = g.stores.get(selStats);
  const std::string suf(suffixe);
  // Paired by position with kComptesLecture, so both lists must keep the same order. An empty
  // value adds no chain, whereas a zero is written: suffix ".en" without nbCar gives NbSeg.en,
  // NbTok.en and NbOcc.en only.
  const std::array<std::optional<std::uint32_t>, 4> valeurs{nbSeg, nbTok, nbOcc, nbCar};
  for (std::size_t i = 0; i < kComptesLecture.size(); ++i)
    if (valeurs[i]) s.insertEnd(std::string(kComptesLecture[i]) + suf, *valeurs[i]);
}

// The first record of each chain of a stored file, read without changing the
// file. Nothing (after a log line) when the store cannot be opened; a missing
// chain gives nothing as well.
template <std::size_t N>
std::optional<std::array<std::uint32_t, N>> lireComptes(EtatFondation& g, const std::string& fichier,
                                                        std::string_view selecteur,
                                                        const std::array<std::string_view, N>& chaines) {
  // Held as a pointer because the opening has its own try block: only a failed opening becomes the
  // logged refusal, not an error met later while reading.
  store::Store* s = nullptr;
  try {
    s = &g.stores.openReadOnly(selecteur, fichier, store::Place::in_file, /*acceptInvalid=*/true);
  } catch (const store::StoreError&) {
    writeLog(g,
             "Un probleme est survenu lors de l'ouverture du fichier (fichier non trouve, endommage ou deja "
             "ouvert en ecriture) : " +
                 fichier);
    return std::nullopt;
  }
  std::optional<std::array<std::uint32_t, N>> comptes{std::array<std::uint32_t, N>{}};
  try {
    for (std::size_t i = 0; i < N; ++i) {
      // One missing chain discards the counts already read, so a caller gets all N values or none.
      // The break, rather than a return, lets the close below run.
      std::optional<store::Ref> r = s->first(chaines[i]);
      if (!r) {
        writeLog(g, "Operation annulee, le fichier .dat est illisible : " + fichier);
        comptes.reset();
        break;
      }
      (*comptes)[i] = s->read<std::uint32_t>(*r);
    }
  } catch (...) {
    // The selector is freed before the error goes on to the caller; a record that cannot be read
    // is therefore not reported as an empty result.
    g.stores.close(selecteur);
    throw;
  }
  // lireDocumentDat next has verifierDat open the same file under the same selector, which needs
  // this close.
  g.stores.close(selecteur);
  return comptes;
}

// Whether a stored segment (or token) store is whole: every index entry
// leads to the record of its key. A damaged one is refused (logged), as the
// export would list wrong segments from it.
bool verifierDat(EtatFondation& g, const std::string& fichier, std::string_view selecteur, bool segments) {
  std::optional<std::string> defaut;
  try {
    store::Store& s = g.stores.openReadOnly(selecteur, fichier, store::Place::in_file, /*acceptInvalid=*/true);
    // The inner try turns an error raised by the check into a defect text, so the store is still
    // closed afterwards. The outer one handles a failed opening or closing, where the error's own
    // text becomes the defect.
    try {
      defaut = segments ? defautDbSegment(s) : defautDbToken(s);
    } catch (const store::StoreError& e) {
      defaut = std::string("un enregistrement n'est pas du type attendu (") + e.what() + ")";
    }
    g.stores.close(selecteur);
  } catch (const store::StoreError& e) {
    defaut = e.what();
  }
  if (!defaut) return true;
  writeLog(g, "Operation annulee, le fichier .dat est endommage : " + fichier + " (" + *defaut + ").");
  return false;
}

// A stored pair, or a stored segment store without its token store.
bool lireDocumentDat(EtatFondation& g, const std::string& fichier, std::string_view suffixe) {
  // A name matching neither pattern comes back unchanged. The test tokF != fichier then keeps a
  // segment store from being opened as its own token store, and the file is treated as one without
  // tokens.
  const std::string tokF = nomTokenDeSegment(fichier);
  const std::string nomF = platform::namePart(fichier);
  if (tokF != fichier && existfileSafe(fichier) && existfileSafe(tokF)) {
    auto seg = lireComptes<1>(g, fichier, kDbSegment, {kChaineNbSeg});
    if (!seg) return false;
    auto tok = lireComptes<2>(g, tokF, kDbToken, {kChaineNbTok, kChaineNbOcc});
    if (!tok) return false;
    if (!verifierDat(g, fichier, kDbSegment, true) || !verifierDat(g, tokF, kDbToken, false)) return false;
    const std::uint32_t nbSeg = (*seg)[0], nbTok = (*tok)[0], nbOcc = (*tok)[1];
    // The same limits as in verifiernbseg: two segments with two occurrences pass, one of either
    // is refused. The token count is not tested.
    if (nbSeg <= 1 || nbOcc <= 1) {
      writeLog(g, kRefus);
      return false;
    }
    // No character count is read from a stored pair, so the NbCar chain is left out.
    ajouterStats(g, suffixe, nbSeg, nbTok, nbOcc, std::nullopt);
    journalResume(g, nomF, nbSeg, nbOcc, nbTok);
    return true;
  }

  // The empty store takes the run's name, built from the suffix, and not the name tokF derived
  // from the stored file.
  const std::string x = nomDbToken(suffixe);
  writeLog(g, "Attention, comme le fichier " + platform::namePart(tokF) +
                  " n'existe pas, vous ne pourrez relancer l'extraction des points d'ancrage dans ce projet.");
  writeLog(g, "Creation de " + x + " vide.");
  auto seg = lireComptes<1>(g, fichier, kDbSegment, {kChaineNbSeg});
  if (!seg) return false;
  if (!verifierDat(g, fichier, kDbSegment, true)) return false;
  const std::uint32_t nbSeg = (*seg)[0];
  // Only the segments can be tested here, as no token store gives an occurrence count;
  // verifiernbseg would refuse the zero. The test precedes the creation, so a refused file leaves
  // no empty token store.
  if (nbSeg < 2) {
    writeLog(g, kRefus);
    return false;
  }
  if (!cree(g, x, kDbToken, Place::in_file)) return false;
  store::Store& tok = g.stores.get(kDbToken);
  (void)initialiserDbToken(tok);
  ecrireComptesDbToken(tok, 0, 0);
  db_ferme(g, kDbToken);
  ajouterStats(g, suffixe, nbSeg, 0, 0, std::nullopt);
  journalResume(g, nomF, nbSeg, 0, 0);
  return true;
}

// Runs before a reading and again after it, so that no index pointer stays in the state once the
// stores are finished with. It leaves nbocc, nbcar and nbtok alone, as lireEtEnregistrer still
// reads them afterwards.
void viderEntrees(EtatEntree& etat) {
  etat.treetokkey = etat.treetokcode = etat.treetokforme = nullptr;
  etat.treesegnum = etat.treesegid = etat.treesegpreal = nullptr;
  etat.codeaaa.reset();
  etat.nbseg.reset();
  etat.formatfile.reset();
  etat.codage.reset();
  etat.plusieursfichiers = false;
}

// Reads the files into new stores and completes them (the reading proper,
// once the reading parameters are set).
bool lireEtEnregistrer(EtatFondation& g, EtatLecture& etat, const listechaine& fichiers, std::string_view format,
                       std::string_view encodage, std::string_view suffixe) {
  const std::string nomTok = nomDbToken(suffixe);
  const std::string nomSeg = nomDbSegment(suffixe);
  if (!cree(g, nomTok, kDbToken, Place::in_file)) return false;
  IndexToken it = initialiserDbToken(g.stores.get(kDbToken));
  if (!cree(g, nomSeg, kDbSegment, Place::in_ems)) return false;
  IndexSegment is = initialiserDbSegment(g.stores.get(kDbSegment));

  // The recorders get the state and not the stores, so the indexes must be in place before
  // lirefichiers runs.
  etat.treetokkey = it.key;
  etat.treetokcode = it.code;
  etat.treetokforme = it.forme;
  etat.treesegnum = is.num;
  etat.treesegid = is.id;
  etat.treesegpreal = is.preal;
  etat.formatfile = std::string(format);
  etat.codage = std::string(encodage);
  // Counting starts at zero, so lirefichiers gives the first file the first segment number 1.
  etat.nbseg = 0;
  etat.nbs = etat.nbocc = etat.nbcar = etat.nbtok = 0;
  etat.codeaaa = kPremierCode;

  const bool lisibles = lirefichiers(g, etat, fichiers);

  // A text read in part is refused as one without segments: aligned, it
  // would give an export that looks whole.
  const std::uint32_t n = lisibles ? etat.nbseg.value_or(0) : 0;
  // Empties nbseg, which is why n is taken before this call.
  viderEntrees(etat);
  // Computed from the state, hence before the counters are reset below.
  const std::uint32_t total = nbcarounbocc(etat).value_or(0);
  const std::uint32_t nbTok = etat.nbtok.value_or(0);
  const std::uint32_t nbOcc = etat.nbocc.value_or(0);
  const std::uint32_t nbCar = etat.nbcar.value_or(0);
  etat.nbtok.reset();
  etat.nbocc.reset();
  etat.nbcar.reset();
  etat.nbs.reset();
  // The parameters of this text are dropped whether or not it is accepted. typesencours is not
  // among them: completerDbToken is still to be given the state, and it is emptied after that, or
  // by verifiernbseg on a refusal.
  etat.listetagcleindex2.reset();
  etat.listebalisepreal.reset();
  etat.listeeltpreal.reset();
  etat.balisetok.reset();
  etat.balises.reset();
  etat.attributid.reset();
  etat.balisesintegration.reset();
  etat.segmentationinterne = false;
  etat.recordxml = false;
  etat.paramsegmentation.reset();

  // An unusable file has set n to 0 and is refused here like a text that is too short, before any
  // count reaches the statistics.
  if (!verifiernbseg(g, etat, n, nbOcc, nomSeg)) return false;

  store::Store& seg = g.stores.get(kDbSegment);
  completerDbSegment(seg, is, n, total);
  // Both stores are opened again for the alignment as soon as both texts
  // are read: what they hold now serves then.
  g.stores.keepForReading(kDbSegment);
  if (!saveFromEMS(g, nomSeg, kDbSegment)) return false;
  completerDbToken(g, etat, nbTok, nbOcc);
  etat.typesencours.reset();
  // Asked for while the store is still open under its selector, so before db_ferme.
  g.stores.keepForReading(kDbToken);
  db_ferme(g, kDbToken);

  ajouterStats(g, suffixe, n, nbTok, nbOcc, nbCar);
  journalResume(g, nomSeg, n, nbOcc, nbTok);
  return true;
}

}  // namespace

void reporterStats(const store::Store& de, store::Store& vers, std::string_view suffixe) {
  for (std::string_view compte : kComptesLecture) {
    const std::string chaine = std::string(compte) + std::string(suffixe);
    // A chain absent from `de` is skipped, as NbCar is for a text read from stored files.
    if (std::optional<store::Ref> r = de.first(chaine)) vers.insertEnd(chaine, de.read<std::uint32_t>(*r));
  }
}

std::string nomDbStructure(std::string_view suffixe) {
  std::string n = "_Structure";
  n += suffixe;
  n += ".dat";
  return n;
}

void setplusieursfichiers(EtatEntree& etat, const listechaine& fichiers) {
  if (fichiers.size() >= 2) etat.plusieursfichiers = true;
}

std::string compactname(std::string_view nom) {
  // Lengths are in bytes. A name of 32 bytes becomes 14 + 2 + 15 = 31, so no result is longer than
  // 31.
  if (nom.size() < 32) return std::string(nom);
  return std::string(nom.substr(0, 14)) + ".." + std::string(nom.substr(nom.size() - 15));
}

std::string nomCourt(std::string_view fichier) {
  // The folder goes first, so that its dots do not count. With a single extension the second cut
  // finds no dot and changes nothing; a.b.en.txt gives a.b.
  return sansExtension(sansExtension(platform::namePart(fichier)));
}

std::string nomTokenDeSegment(std::string_view fichierSegment) {
  // The folder is set apart so that a "Segment" in its own name is neither matched nor replaced.
  const std::string dossier = platform::folderPart(fichierSegment);
  const std::string nom = platform::namePart(fichierSegment);
  if (nom.find("Segment") != std::string::npos) return dossier + replaceString(nom, "Segment", "Token");
  if (std::size_t p = nom.rfind(".seg."); p != std::string::npos) {
    std::string n = nom;
    // 5 is the length of ".seg.": in bovary.seg.en.dat it starts at 6, which gives
    // bovary.tok.en.dat.
    n.replace(p, 5, ".tok.");
    return dossier + n;
  }
  return std::string(fichierSegment);
}

bool lireFichiersEntree(EtatFondation& g, EtatEntree& etat, const listechaine& fichiers, std::string_view symbole,
                        const std::function<bool(const std::string& fichier)>& lireUn) {
  for (const std::string& f : fichiers) {
    bool ouvert = false;
    if (platform::fileExists(f)) {
      try {
        g.io.open(symbole, f, platform::FileMode::read);
        ouvert = true;
      } catch (const platform::PlatformError&) {
      }
    }
    if (!ouvert) {
      writeLog(g, "Operation annulee : impossible d'ouvrir le fichier " + f);
      // A skipped file is no failure: if none opens, the result is still true, and for a text read
      // by lireEtEnregistrer the segment count of 0 brings the refusal.
      continue;
    }
    g.file_ouverts.emplace_back(symbole);
    etat.name = compactname(nomCourt(f));
    etat.fichier = f;
    g.io.selectInput(symbole);
    const bool lu = lireUn(f);
    // The input returns to the keyboard before the file is closed, so the current input is not
    // left on a closed symbol.
    g.io.selectKeyboard();
    etat.name.reset();
    etat.fichier.reset();
    file_ferme(g, symbole);
    // Tested only after the clean-up, so a refused file is closed and its name cleared as well.
    if (!lu) return false;
  }
  return true;
}

bool lirefichiers(EtatFondation& g, EtatLecture& etat, const listechaine& fichiers) {
  return lireFichiersEntree(g, etat, fichiers, kInput, [&](const std::string& f) {
    // Recorded before the file is read, while nbseg still counts the earlier files only: after 120
    // segments the next file starts at 121. A file that fails to open never gets here and has no
    // record.
    ajouterNomDeFichier(g.stores.get(kDbSegment), platform::namePart(f), etat.nbseg.value_or(0) + 1);
    return lirefichier(g, etat);
  });
}

bool verifiernbseg(EtatFondation& g, EtatLecture& etat, std::uint32_t nbSeg, std::uint32_t nbOcc,
                   std::string_view nomImage) {
  if (nbSeg > 1 && nbOcc > 1) return true;
  writeLog(g, kRefus);
  db_ferme(g, kDbSegment);
  // The memory image is deleted only once the store using it is closed.
  if (!nomImage.empty()) (void)g.stores.remove(nomImage, store::Place::in_ems);
  db_ferme(g, kDbToken);
  etat.typesencours.reset();
  return false;
}

bool lireDocument(EtatFondation& g, const ParametresAlignement& p, EtatLecture& etat, const listechaine& fichiers,
                  std::string_view format, std::string_view encodage, std::string_view suffixe,
                  std::string_view specCle, const listechaine& parametresXml, std::string_view balisesPreal) {
  reinitialiser(etat);
  // Set after the reset, which could otherwise undo it.
  etat.longueurencar = p.longueurencar;
  if (format == "dat") {
    if (fichiers.size() >= 2) {
      writeLog(g, "Operation annulee, vous ne pouvez integrer au projet plus d'un fichier au format dat.");
      return false;
    }
    if (fichiers.empty()) {
      writeLog(g, "Operation annulee, le fichier .dat est illisible.");
      return false;
    }
    return lireDocumentDat(g, fichiers.front(), suffixe);
  }

  // Clears plusieursfichiers, so it must come before setplusieursfichiers, which can set the flag
  // but not lower it.
  viderEntrees(etat);
  setplusieursfichiers(etat, fichiers);
  writeLog(g, "Extraction de " + concatListeChaineSep(fichiers, " ") + " en format " + std::string(format));
  lireparamsegmentation(etat, g, suffixe);
  etat.listetagcleindex2 = analyseCleIndex(specCle);
  // Bad parameters end the call before any store is created, so there is nothing to close.
  if (!assertparametresxml(etat, format, parametresXml)) return false;
  assertbalisespreal(etat, balisesPreal);

  if (format == "html") {
    if (!cree(g, nomDbStructure(suffixe), kDbStructure, Place::in_file)) return false;
    // The index belongs to the structure store, so this pointer is good only while that store is
    // open; it is cleared below before the close.
    etat.treedbstructure = &g.stores.get(kDbStructure).createIndex("index1", 8, 4);
  }
  // The result is kept instead of returned at once, because the structure store has to be released
  // on success and on refusal alike.
  const bool lu = lireEtEnregistrer(g, etat, fichiers, format, encodage, suffixe);
  // The structure store ends with its document, also one that was refused.
  etat.treedbstructure = nullptr;
  db_ferme(g, kDbStructure);
  return lu;
}

}  // namespace brivel
