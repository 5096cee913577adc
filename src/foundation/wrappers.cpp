/*
 * Opens, copies, closes and flushes record stores and text files on one shared EtatFondation, and
 * turns exceptions into a logged and printed error report. Names are mostly completed with g.path
 * first, so those calls return false while no path is set. A successful open enters the selector
 * or symbol in db_ouvertes or file_ouverts; db_ferme and file_ferme act on listed entries alone,
 * and the error path walks both lists to flush what is still open. Some opens turn a StoreError
 * into a log line and false, while others let it reach the caller. The rest tests files and
 * folders and asks the user before overwriting.
 */
#include "foundation/wrappers.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "foundation/log.h"

namespace brivel {

namespace {

using store::StoreError;

// Called after the store has been opened or created, so a failed open leaves no entry behind.
// Nothing here looks for duplicates: db_ferme removes one entry per call.
void registerStore(EtatFondation& g, std::string_view selector) { g.db_ouvertes.emplace_back(selector); }

void logMissing(EtatFondation& g, std::string_view name) { writeLog(g, std::string(name) + " n'existe pas !"); }

// in_memory has no counterpart among the store places and gives nullopt, which db_opensafe and
// ouvreOuCree turn into false.
std::optional<store::Place> storePlace(Place p) {
  switch (p) {
    case Place::in_file:
      return store::Place::in_file;
    case Place::in_ems:
      return store::Place::in_ems;
    case Place::in_memory:
      break;
  }
  return std::nullopt;
}

// Loads the store file `file` into the memory image `image`, open under the
// selector afterwards. A failure to open the file throws; if the copy fails
// the file store is closed again so that the selector is free.
void loadIntoImage(EtatFondation& g, std::string_view file, std::string_view image, std::string_view selector) {
  g.stores.openInvalid(selector, file, store::Place::in_file);
  try {
    g.stores.copy(selector, image, store::Place::in_ems);
  } catch (...) {
    // The selector is not registered yet, so db_ferme would do nothing here. db_closeAnyway
    // swallows a failure of the close itself, and the throw below then passes on the original
    // exception of the copy.
    db_closeAnyway(g, selector);
    throw;
  }
  // The selector must let go of the file before it can name the image; from here on, changes go to
  // the image and reach the disk through saveFromEMS.
  g.stores.close(selector);
  g.stores.open(selector, image, store::Place::in_ems);
}

bool openTextFile(EtatFondation& g, std::string_view symbol, std::string_view name, platform::FileMode mode,
                  platform::LineEnd end) {
  auto full = nomComplet(g, name);
  if (!full) return false;
  g.io.open(symbol, *full, mode, end);
  // A symbol opened again without file_ferme is already listed. Entering it once keeps the single
  // erase in file_ferme enough to forget it.
  if (std::find(g.file_ouverts.begin(), g.file_ouverts.end(), symbol) == g.file_ouverts.end())
    g.file_ouverts.emplace_back(symbol);
  return true;
}

}  // namespace

// --- Stores ---------------------------------------------------------------------

bool cree(EtatFondation& g, std::string_view name, std::string_view selector, Place place) {
  // An image is created under the bare name, a file under the completed one, so g.path matters for
  // in_file alone. in_memory is refused before anything is registered.
  switch (place) {
    case Place::in_ems:
      g.stores.create(selector, name, store::Place::in_ems);
      break;
    case Place::in_file: {
      auto full = nomComplet(g, name);
      if (!full) return false;
      g.stores.create(selector, *full, store::Place::in_file);
      break;
    }
    case Place::in_memory:
      return false;
  }
  registerStore(g, selector);
  return true;
}

bool ouvreInFile(EtatFondation& g, std::string_view name, std::string_view selector) {
  auto full = nomComplet(g, name);
  if (!full) return false;
  if (!platform::fileExists(*full)) {
    logMissing(g, name);
    return false;
  }
  // db_opensafe takes its name as it stands, hence the completed one here; it also does the
  // registering, so this function must not.
  return db_opensafe(g, selector, *full, Place::in_file);
}

bool ouvreEnLecture(EtatFondation& g, std::string_view name, std::string_view selector) {
  auto full = nomComplet(g, name);
  if (!full) return false;
  if (!platform::fileExists(*full)) {
    logMissing(g, name);
    return false;
  }
  try {
    // Opened read-only, and a store marked invalid is accepted too, so the caller may be reading a
    // store that was not properly closed.
    g.stores.openReadOnly(selector, *full, store::Place::in_file, /*acceptInvalid=*/true);
  } catch (const StoreError&) {
    writeLog(g,
             "Un probleme est survenu lors de l'ouverture du fichier (fichier non trouve, endommage ou deja "
             "ouvert en ecriture) : " +
                 *full);
    return false;
  }
  registerStore(g, selector);
  return true;
}

// The name is not completed with g.path and its existence is not tested. A place without a store
// counterpart skips the attempt and ends in the same log line and false as a StoreError; other
// exceptions pass through.
bool db_opensafe(EtatFondation& g, std::string_view selector, std::string_view name, Place place) {
  auto p = storePlace(place);
  bool opened = false;
  if (p) {
    try {
      g.stores.openInvalid(selector, name, *p);
      opened = true;
    } catch (const StoreError&) {
    }
  }
  if (!opened) {
    writeLog(g,
             "Un probleme est survenu lors de l'ouverture du fichier (fichier non trouve, endommage ou deja "
             "ouvert en ecriture) : " +
                 std::string(name));
    return false;
  }
  registerStore(g, selector);
  return true;
}

bool copyInEMS(EtatFondation& g, std::string_view name, std::string_view selector) {
  auto full = nomComplet(g, name);
  if (!full) return false;
  if (!platform::fileExists(*full)) {
    logMissing(g, name);
    return false;
  }
  // The file is read under its completed name but the image is called by the bare one, the name
  // saveFromEMS and closeInEMS use to remove it. A store that cannot be loaded throws here instead
  // of giving false.
  loadIntoImage(g, *full, name, selector);
  registerStore(g, selector);
  return true;
}

bool ouvreInEMS(EtatFondation& g, std::string_view name, std::string_view selector) {
  auto full = nomComplet(g, name);
  if (!full) return false;
  if (!platform::fileExists(*full)) {
    logMissing(g, name);
    return false;
  }
  g.stores.openInvalid(selector, *full, store::Place::in_ems);
  registerStore(g, selector);
  return true;
}

bool saveFromEMS(EtatFondation& g, std::string_view name, std::string_view selector) {
  auto full = nomComplet(g, name);
  if (!full) return false;
  // The copy comes first: if it throws, the store stays open and registered and the image is still
  // there. Closing and then removing the image before the copy would lose the data.
  g.stores.copy(selector, *full, store::Place::in_file);
  db_ferme(g, selector);
  (void)g.stores.remove(name, store::Place::in_ems);
  return true;
}

void closeInEMS(EtatFondation& g, std::string_view name, std::string_view selector) {
  db_ferme(g, selector);
  (void)g.stores.remove(name, store::Place::in_ems);
}

// A selector that is not listed is ignored, so a second call is harmless. The entry goes before
// the close, so that if the close throws, db_flushAll no longer meets this selector.
void db_ferme(EtatFondation& g, std::string_view selector) {
  auto it = std::find(g.db_ouvertes.begin(), g.db_ouvertes.end(), selector);
  if (it == g.db_ouvertes.end()) return;
  g.db_ouvertes.erase(it);
  g.stores.close(selector);
}

// For cleanup while another exception is being handled: a std::exception from the close is dropped
// so that it cannot replace the first one. db_ouvertes is left alone, since the callers here have
// not registered the selector yet.
void db_closeAnyway(EtatFondation& g, std::string_view selector) {
  try {
    g.stores.close(selector);
  } catch (const std::exception&) {
  }
}

// The completed name is needed for every place, so without g.path even an image is refused. For
// in_ems an existing file is loaded into an image called by the bare name; for in_file it is
// opened directly. A file that does not open is logged, and an empty store is created instead.
bool ouvreOuCree(EtatFondation& g, std::string_view name, std::string_view selector, Place place) {
  auto full = nomComplet(g, name);
  if (!full) return false;
  const std::string corrupt = std::string(name) + " est corrompu ! Il sera supprime puis recree.";
  if (place == Place::in_ems && platform::fileExists(*full)) {
    // The flag keeps the two failures apart: a file that does not open falls through to the
    // creation of an empty image at the end, whereas a failed copy closes the store and throws.
    bool opened = false;
    try {
      g.stores.openInvalid(selector, *full, store::Place::in_file);
      opened = true;
    } catch (const StoreError&) {
      writeLog(g, corrupt);
    }
    if (opened) {
      try {
        g.stores.copy(selector, name, store::Place::in_ems);
      } catch (...) {
        db_closeAnyway(g, selector);
        throw;
      }
      g.stores.close(selector);
      g.stores.open(selector, name, store::Place::in_ems);
      registerStore(g, selector);
      return true;
    }
  } else if (place == Place::in_file) {
    if (platform::fileExists(*full)) {
      try {
        g.stores.openInvalid(selector, *full, store::Place::in_file);
        registerStore(g, selector);
        return true;
      } catch (const StoreError&) {
        writeLog(g, corrupt);
      }
      (void)platform::deleteFile(*full);
    }
    g.stores.create(selector, *full, store::Place::in_file);
    registerStore(g, selector);
    return true;
  }
  // Reached for in_ems when there is no file or it did not open, and for in_memory, which
  // storePlace refuses.
  auto p = storePlace(place);
  if (!p) return false;
  g.stores.create(selector, name, *p);
  registerStore(g, selector);
  return true;
}

// keyLength and nodeSize serve only when the index is created; an existing index is opened as it
// is, without comparing them.
store::Index& ouvreOuCreeBt(EtatFondation& g, std::string_view selector, std::string_view name, std::uint8_t keyLength,
                            std::uint8_t nodeSize) {
  store::Store& s = g.stores.get(selector);
  if (s.hasIndex(name)) return s.openIndex(name);
  return s.createIndex(name, keyLength, nodeSize);
}

void db_flushAll(EtatFondation& g) {
  for (const auto& sel : g.db_ouvertes) {
    // Guarded per store, so that one failing flush does not keep the remaining stores from being
    // written.
    try {
      g.stores.flush(sel);
    } catch (const std::exception&) {
    }
  }
}

// --- Text files ---------------------------------------------------------------------

bool ouvreFichierTxt(EtatFondation& g, std::string_view symbol, std::string_view name, platform::LineEnd end) {
  return openTextFile(g, symbol, name, platform::FileMode::write, end);
}

bool appendFichierTxt(EtatFondation& g, std::string_view symbol, std::string_view name, platform::LineEnd end) {
  return openTextFile(g, symbol, name, platform::FileMode::append, end);
}

bool readFichierTxt(EtatFondation& g, std::string_view symbol, std::string_view name) {
  return openTextFile(g, symbol, name, platform::FileMode::read, platform::LineEnd::lf);
}

void file_ferme(EtatFondation& g, std::string_view symbol) {
  auto it = std::find(g.file_ouverts.begin(), g.file_ouverts.end(), symbol);
  if (it == g.file_ouverts.end()) return;
  g.file_ouverts.erase(it);
  g.io.close(symbol);
}

void file_flushAll(EtatFondation& g) {
  for (const auto& sym : g.file_ouverts) g.io.flush(sym);
}

// --- The error report ------------------------------------------------------------------

RunError runErrorOf(const std::exception& e) {
  if (dynamic_cast<const store::StoreError*>(&e)) return {1, e.what(), "record store", "-"};
  if (dynamic_cast<const platform::PlatformError*>(&e)) return {2, e.what(), "file system", "-"};
  if (dynamic_cast<const std::bad_alloc*>(&e)) return {3, "out of memory", "runtime", "-"};
  return {4, e.what(), "runtime", "-"};
}

// Rethrowing is the way to reach the object behind the pointer. A null pointer, or something
// thrown that is not a std::exception, ends in number 5.
RunError runErrorOf(std::exception_ptr e) {
  try {
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return runErrorOf(ex);
  } catch (...) {
  }
  return {5, "unknown error", "runtime", "-"};
}

// The report is logged and flushed before the stores and files, so it is already out if a later
// flush fails. Clearing g.path comes last; after that nomComplet gives nullopt and opens by
// completed name return false.
void flushToutSiErreur(EtatFondation& g, const RunError& err) {
  if (g.io.isOpen(kLogSymbol)) {
    try {
      writeLog(g, "Error: " + std::to_string(err.number) + " " + err.message + "\nFile:" + err.module +
                      "\nPos: " + err.position);
    } catch (const std::exception&) {
      // The log itself failed: the line on standard error still reports the error.
    }
    flushLog(g);
  }
  db_flushAll(g);
  file_flushAll(g);
  g.path.reset();
}

int reportFatalError(EtatFondation& g, std::exception_ptr e) {
  RunError err = runErrorOf(e);
  // Only a log that is open receives the report; without one (the log
  // itself could not be made) there is nothing to point to.
  const bool journal = g.io.isOpen(kLogSymbol);
  flushToutSiErreur(g, err);
  // Pushes out pending normal output first, so that the error line appears after it when both
  // streams go to the same place.
  std::fflush(stdout);
  if (journal)
    std::fprintf(stderr, "brivel: error: %s (see %s)\n", err.message.c_str(), std::string(kLogFileName).c_str());
  else
    std::fprintf(stderr, "brivel: error: %s\n", err.message.c_str());
  return 1;
}

// --- Names, files and folders ---------------------------------------------------------------

std::optional<std::string> nomComplet(const EtatFondation& g, std::string_view name) {
  if (!g.path) return std::nullopt;
  return *g.path + std::string(name);
}

// A bare name is looked for beside the executable, not under g.path; a name with a folder part is
// kept.
std::string fileName_completeFileName(std::string_view name) {
  if (platform::hasFolder(name)) return std::string(name);
  return platform::executableFolder() + std::string(name);
}

bool existfileSafe(std::string_view file) { return platform::fileExists(file); }

void deleteIfExist(std::string_view file) {
  if (platform::fileExists(file)) (void)platform::deleteFile(file);
}

bool createIfNotExist(EtatFondation& g, std::string_view file) {
  if (platform::fileExists(file)) return true;
  try {
    // Opening for writing and closing at once leaves an empty file. The symbol "newfile" is not
    // entered in file_ouverts because it is closed again here.
    g.io.open("newfile", file, platform::FileMode::write);
    g.io.close("newfile");
    return true;
  } catch (const platform::PlatformError&) {
    writeLog(g, "Impossible de creer " + std::string(file));
    return false;
  }
}

bool verifieExistFile(EtatFondation& g, std::string_view file) {
  if (platform::fileExists(file)) return true;
  writeLog(g, std::string(file) + " non trouve !");
  return false;
}

bool existdir(std::string_view folder) {
  // One trailing separator is dropped, so "data/" is tested as "data". The size test keeps "/"
  // whole, as stripping it would leave an empty name.
  if (folder.size() > 1 && platform::isSeparator(folder.back())) folder.remove_suffix(1);
  return platform::dirExists(folder);
}

std::string verifieExistDir(std::string_view folder) { return existdir(folder) ? std::string(folder) : "./"; }

bool demande(EtatFondation& g, std::string_view question) {
  // Without a user at a terminal nobody answers: a run fed by a script or
  // a pipe takes the answer that overwrites and recomputes nothing.
  if (g.ouiATout) {
    writeLog(g, std::string(question) + " (o/n) : o (option -yes)");
    return true;
  }
  if (!g.io.keyboardAnswers()) {
    writeLog(g, std::string(question) + " (o/n) : n (l'entree standard n'est pas un terminal)");
    return false;
  }
  // The question switches the current output to the screen and the current input to the keyboard,
  // and neither is switched back here. The flush makes the question visible before the read waits.
  g.io.selectScreen();
  g.io.write(question);
  g.io.write(" (o/n)");
  g.io.newline();
  g.io.screen().flush();
  g.io.selectKeyboard();
  std::optional<std::string> answer = g.io.readLine();
  // Exactly "o" means yes; "O", "oui", an empty line and the end of input all mean no.
  return answer && *answer == "o";
}

// True means the caller may write: a file that does not exist needs no question.
bool confirmerEcrasement(EtatFondation& g, std::string_view file) {
  if (!platform::fileExists(file)) return true;
  return demande(g, platform::namePart(file) + " existe deja. Voulez-vous l'ecraser ?");
}

}  // namespace brivel
