#pragma once

// Creating, opening, saving and closing the run's record stores and text
// files. The wrappers join the run prefix (`path`) to work-file names, keep
// the registries `db_ouvertes` and `file_ouverts` so that a second close is
// harmless and everything open can be flushed after an error, and move
// stores between a file and a memory image.
//
// Store errors are caught only where stated (opening); elsewhere a
// store::StoreError or platform::PlatformError reaches the caller and, left
// uncaught, ends the run through reportFatalError().

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/etat.h"

namespace brivel {

// Where a wrapper puts a store. in_memory is not served by the record store:
// the wrappers refuse it.
enum class Place { in_file, in_ems, in_memory };

// --- Stores ------------------------------------------------------------------

// in_ems: a new memory image `name`; in_file: a new file prefix+name.
// Registers the selector. Fails for in_memory, and for in_file without `path`.
[[nodiscard]] bool cree(EtatFondation& g, std::string_view name, std::string_view selector, Place place);
// Opens the existing file prefix+name (even if marked invalid) with db_opensafe;
// a missing file logs name + " n'existe pas !" and fails.
[[nodiscard]] bool ouvreInFile(EtatFondation& g, std::string_view name, std::string_view selector);
// The same for reading only: the file is neither marked nor rewritten, and a
// store the run kept for reading when it wrote that file (keepForReading) is
// taken as it stands instead of being read and decoded again.
[[nodiscard]] bool ouvreEnLecture(EtatFondation& g, std::string_view name, std::string_view selector);
// Opens name (used as given, no prefix) even if marked invalid; a store error
// is logged and gives a failure.
[[nodiscard]] bool db_opensafe(EtatFondation& g, std::string_view selector, std::string_view name, Place place);
// Loads the file prefix+name into the memory image `name`, opened under the
// selector and registered.
[[nodiscard]] bool copyInEMS(EtatFondation& g, std::string_view name, std::string_view selector);
// When the file prefix+name exists, opens the memory image named prefix+name.
[[nodiscard]] bool ouvreInEMS(EtatFondation& g, std::string_view name, std::string_view selector);
// Writes the store under the selector to the file prefix+name, closes it and
// deletes the memory image `name`.
[[nodiscard]] bool saveFromEMS(EtatFondation& g, std::string_view name, std::string_view selector);
// Closes the selector and deletes the memory image `name` without saving.
void closeInEMS(EtatFondation& g, std::string_view name, std::string_view selector);
// Closes the store when the registry holds the selector; otherwise does nothing.
void db_ferme(EtatFondation& g, std::string_view selector);
// Closes the store ignoring any error; the registry is not touched.
void db_closeAnyway(EtatFondation& g, std::string_view selector);
// Opens the store if it can, else creates it (a damaged file is replaced).
[[nodiscard]] bool ouvreOuCree(EtatFondation& g, std::string_view name, std::string_view selector, Place place);
// Opens the index `name` of the open store, or creates it.
store::Index& ouvreOuCreeBt(EtatFondation& g, std::string_view selector, std::string_view name, std::uint8_t keyLength,
                            std::uint8_t nodeSize);
// Flushes every registered store, ignoring errors.
void db_flushAll(EtatFondation& g);

// --- Text files ----------------------------------------------------------------

// Open prefix+name for writing (created or emptied), appending or reading on
// the file symbol and register it. Fail without `path`; an I/O error throws.
[[nodiscard]] bool ouvreFichierTxt(EtatFondation& g, std::string_view symbol, std::string_view name,
                                   platform::LineEnd end = platform::LineEnd::lf);
[[nodiscard]] bool appendFichierTxt(EtatFondation& g, std::string_view symbol, std::string_view name,
                                    platform::LineEnd end = platform::LineEnd::lf);
[[nodiscard]] bool readFichierTxt(EtatFondation& g, std::string_view symbol, std::string_view name);
// Closes the file when the symbol is registered; otherwise does nothing.
void file_ferme(EtatFondation& g, std::string_view symbol);
void file_flushAll(EtatFondation& g);

// --- The error report -------------------------------------------------------------

// The last run-time error, as the error report gives it.
struct RunError {
  int number = 0;
  std::string message;
  std::string module;
  std::string position;
};
// Describes an exception: store errors, platform errors and other errors
// get their own number and module.
RunError runErrorOf(const std::exception& e);
RunError runErrorOf(std::exception_ptr e);

// Writes "Error: N MESSAGE\nFile:MODULE\nPos: POSITION" to the log (when it is
// open), flushes the registered stores and files, and removes `path`.
void flushToutSiErreur(EtatFondation& g, const RunError& err);
// For main's one catch: the error report, then one line on standard error
// naming the failure and the log. Gives the exit status (non-zero).
int reportFatalError(EtatFondation& g, std::exception_ptr e);

// --- Names, files and folders ---------------------------------------------------

// prefix + name; nullopt without `path`.
[[nodiscard]] std::optional<std::string> nomComplet(const EtatFondation& g, std::string_view name);
// A name without a folder part gets the executable's folder in front of it.
std::string fileName_completeFileName(std::string_view name);
[[nodiscard]] bool existfileSafe(std::string_view file);
void deleteIfExist(std::string_view file);
// An existing file succeeds; else it is created empty; an error logs
// "Impossible de creer " + file and fails.
[[nodiscard]] bool createIfNotExist(EtatFondation& g, std::string_view file);
// A missing file logs file + " non trouve !" and fails.
[[nodiscard]] bool verifieExistFile(EtatFondation& g, std::string_view file);
// Whether a folder of that name exists (a final separator is dropped first).
[[nodiscard]] bool existdir(std::string_view folder);
// The folder when it exists, else "./".
std::string verifieExistDir(std::string_view folder);
// Asks question + " (o/n)" on the screen and reads one line from the keyboard:
// yes only for exactly "o"; end of input means no. With ouiATout the answer
// is yes, and when standard input is no terminal (nor a test's text) no,
// both without asking and logged.
[[nodiscard]] bool demande(EtatFondation& g, std::string_view question);
// An absent file succeeds without asking; else asks whether to overwrite it.
[[nodiscard]] bool confirmerEcrasement(EtatFondation& g, std::string_view file);

}  // namespace brivel
