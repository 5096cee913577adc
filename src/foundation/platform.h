#pragma once

// The small platform layer: paths, the clock, the file system, and the
// console with its current output and input and the text files opened on
// file symbols ("log", "journal", "output", "input", ...).

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brivel::platform {

// An error of the file system or the console that no helper turns into a
// failure; it ends the run with the error report.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Paths. Work paths are written with '/'; a name typed by a user may use '\'
// or '/' between folders (':' is not a separator).

// a + "/" + b, without doubling a separator already at the end of a; an empty
// a gives b.
std::string joinPath(std::string_view a, std::string_view b);
bool isSeparator(char c);
// Folder part of a user's file name, with its final separator ("" when none).
std::string folderPart(std::string_view name);
// The name after the last separator.
std::string namePart(std::string_view name);
// Whether the name has a folder part.
bool hasFolder(std::string_view name);
// The folder of the running executable, ending with '/'.
std::string executableFolder();

// ---------------------------------------------------------------------------
// Clock.

struct LocalTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;  // milliseconds / 10, rounded down
};

using Clock = std::function<LocalTime()>;
LocalTime systemClock();
// The same moment in UTC (for time stamps written with a final "Z").
LocalTime systemUtcClock();
// Local time of a time_t (the mtime of a file, for instance).
LocalTime localTimeOf(std::time_t t);

// ---------------------------------------------------------------------------
// File system. Names are used as given (relative to the current folder).

// Whether pattern matches name: '*' any run of characters, '?' one character;
// other characters match themselves (case matters).
bool wildcardMatch(std::string_view pattern, std::string_view name);

struct FoundFile {
  std::string path;   // folder part of the pattern + name
  std::string name;   // name without folder
  std::time_t mtime = 0;
};
// Regular files (not folders) of the pattern's folder whose name matches the
// pattern's last part, sorted by name (byte order). A missing folder gives
// nothing.
std::vector<FoundFile> findFiles(std::string_view pattern);

// A file that exists and is not a folder.
bool fileExists(std::string_view path);
bool dirExists(std::string_view path);
// Whether two names designate one file: for two existing files, the same
// file however its path is written (links included); otherwise the same
// path once made absolute and normal. A user's '\' between folders reads as
// '/'.
bool sameFile(std::string_view a, std::string_view b);
// Copy with overwriting, rename, delete: false when the system refuses.
[[nodiscard]] bool copyFile(std::string_view from, std::string_view to);
[[nodiscard]] bool renameFile(std::string_view from, std::string_view to);
[[nodiscard]] bool deleteFile(std::string_view path);
// Removes the temporary files that a killed process left for `target`: the
// files of its folder named target + ".tmp" + the id of a process that no
// longer runs. Gives how many were removed.
std::size_t removeStaleTemporaries(std::string_view target);
// Makes the entries of the folder that holds `file` durable, so that a file
// renamed into it is still there after a crash; false when the folder
// cannot be synced.
[[nodiscard]] bool syncFolderOf(const std::string& file);
// A file that a run produces, written beside its target under a temporary
// name (target + ".tmp" + the process id) and put in the target's place only
// once it is whole: seal() makes its bytes durable, publish() then renames it
// over the target and makes the folder entry durable. Until then the target
// stays as it was; a file never published is removed when the object goes,
// and one that a killed process left is removed by removeStaleTemporaries.
// The new file keeps the permissions of the one it replaces. A target that
// is a link has the file it leads to replaced; one that is no regular file
// (a device, a pipe) is written directly.
class Replacement {
 public:
  // Creates the temporary file; `keep` starts it with a copy of the target's
  // bytes (when there is a target). Throws PlatformError naming the target.
  explicit Replacement(std::string target, bool keep = false);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  std::FILE* stream() const { return stream_; }
  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temporary_; }
  // Closes the whole temporary file, its bytes durable, ready to take the
  // target's place: a file made of several seals them all before any is
  // published. Throws PlatformError naming the target when a write or the
  // sync fails; the temporary file is then removed. A second seal does
  // nothing.
  void seal();
  // Seals the file (when not yet sealed) and renames it over the target.
  // Throws PlatformError naming the target when that fails; the temporary
  // file is then removed.
  void publish();
  // Closes and removes the temporary file; the target is left as it was.
  void abandon();

 private:
  [[noreturn]] void fail(const std::string& what);
  std::string target_;
  std::string place_;  // the file the target names, links followed
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  bool direct_ = false;  // the target is written in place
  bool sealed_ = false;
  bool done_ = false;
};
// The temporary name a file is written under before it replaces `target`.
std::string temporaryName(std::string_view target);
// Writes the pieces, in order, as the new whole content of `target`, through
// a Replacement. Throws PlatformError naming the target.
void writeFileReplacing(std::string_view target, std::initializer_list<std::string_view> pieces);
// Copies `from` over `to` through a Replacement. Throws PlatformError naming
// the file at fault.
void copyFileReplacing(std::string_view from, std::string_view to);

// Whether a process of that id runs (one of another user counts).
bool processAlive(long pid);
// Whether the path names a regular file that this process may execute.
bool isExecutableFile(std::string_view path);
// Starts the program at that path with the arguments as its argument
// vector (no shell reads them, nor looks the program up in PATH) and does
// not wait for it. The process id, or nothing when it could not be started.
[[nodiscard]] std::optional<long> startProgram(const std::string& program, const std::vector<std::string>& args);
// Makes one folder with mkdir(2); an existing folder is left untouched and
// counts as success.
[[nodiscard]] bool makeDirectory(std::string_view path);

// ---------------------------------------------------------------------------
// Memory.

// Gives the memory pages that lie wholly inside [data, data + size) back to
// the system: the range stays the caller's and may be read and written, but
// what those pages held reads as zeros from then on. For a large heap buffer
// whose front is used up and never read again; the bytes of the pages cut at
// either end are kept.
void releasePages(char* data, std::size_t size);

// ---------------------------------------------------------------------------
// Text output and input.

enum class LineEnd { lf, crlf };

// Writes text to a C stream; newline() ends a line with LF or CR LF. A CR LF
// writer turns every LF it is given, also one inside a written text, into
// CR LF, and never doubles a CR already there: a line never ends in CR CR LF.
class TextWriter {
 public:
  TextWriter() = default;
  // `path` names the file in the error of a write that fails.
  TextWriter(std::FILE* f, LineEnd end, std::string path = {}) : file_(f), end_(end), path_(std::move(path)) {}
  void write(std::string_view s);
  void newline();
  void line(std::string_view s) {
    write(s);
    newline();
  }
  void flush();
  // Flushes and tells whether everything written so far reached the file
  // (false after any write error of the stream); a captured writer is fine.
  [[nodiscard]] bool flushChecked();
  LineEnd lineEnd() const { return end_; }
  void setLineEnd(LineEnd e) { end_ = e; }
  // For the screen of tests: text goes to this string instead of the stream.
  void captureInto(std::string* sink) { sink_ = sink; }

 private:
  void put(std::string_view s);

  std::FILE* file_ = nullptr;
  LineEnd end_ = LineEnd::lf;
  std::string path_;
  std::string* sink_ = nullptr;
  bool lastWasCr_ = false;  // the last byte written was a CR
  std::string converted_;   // the CR LF text of a write, reused
};

// write, append, read: the file itself. replace: a new file written beside
// the path under a temporary name, which replaces the file at the path only
// when Io::publish() says it is whole; replaceAppend: the same, starting
// from a copy of what the file at the path holds (an appended report).
enum class FileMode { write, append, read, replace, replaceAppend };

// How the bytes written to a text file reach it: line by line (each line end
// passes what the line holds to the system), or through a large buffer
// written out when it fills, on flush and on close.
enum class Buffering { lines, full };

// The console and the text files of a run. One current output (the screen or
// a file symbol open for writing) and one current input (the keyboard or a
// file symbol open for reading) at a time.
class Io {
 public:
  Io();
  ~Io();
  Io(const Io&) = delete;
  Io& operator=(const Io&) = delete;

  // Opens path on the symbol (closing what the symbol had). Throws
  // PlatformError when the system refuses. A file open for writing or
  // appending is fully buffered unless asked otherwise.
  void open(std::string_view symbol, std::string_view path, FileMode mode, LineEnd end = LineEnd::lf,
            Buffering buffering = Buffering::full);
  // Closes the symbol's file; false when the symbol has none. A current
  // output or input on it goes back to the screen or keyboard. A file opened
  // to replace its path and not published is abandoned: its temporary file
  // goes, the file at the path stays as it was.
  bool close(std::string_view symbol);
  // Publishes the symbol's file opened to replace its path (see Replacement)
  // and closes the symbol. Throws PlatformError naming the path when the
  // file is not whole or cannot take its place; nothing new is then left.
  void publish(std::string_view symbol);
  // Closes the symbol, its file opened to replace its path sealed (see
  // Replacement::seal) and handed to the caller, who publishes it or lets it
  // go. Throws PlatformError as publish() does.
  [[nodiscard]] std::unique_ptr<Replacement> seal(std::string_view symbol);
  // Opens the symbol for writing into sink instead of a file (closing what
  // the symbol had): a text written for another writer, later, in order.
  void openCapture(std::string_view symbol, std::string* sink, LineEnd end = LineEnd::lf);
  bool isOpen(std::string_view symbol) const;
  void flush(std::string_view symbol);
  // The writer of a symbol open for writing or appending; throws otherwise.
  TextWriter& writer(std::string_view symbol);

  // Current output.
  void selectScreen();
  void selectOutput(std::string_view symbol);  // throws when not open for writing
  bool outputIsScreen() const { return output_.empty(); }
  TextWriter& out();
  void write(std::string_view s) { out().write(s); }
  void writeLine(std::string_view s) { out().line(s); }
  void newline() { out().newline(); }
  TextWriter& screen() { return screen_; }

  // Current input.
  void selectKeyboard();
  void selectInput(std::string_view symbol);  // throws when not open for reading
  // One line of the current input without its line end (CR LF or LF);
  // nullopt at end of input or when the input is closed.
  std::optional<std::string> readLine();
  // One byte; nullopt at end of input.
  std::optional<char> readChar();
  // Every byte left in the current input, as it stands (line ends and all);
  // empty at the end of input.
  std::string readRest();

  // Tests: the screen writes into a string, the keyboard reads from a text.
  void captureScreen(std::string* sink) { screen_.captureInto(sink); }
  void setKeyboardText(std::string text);
  // Whether a question asked on the screen can be answered: standard input
  // is a terminal, or a test has given the keyboard its text.
  bool keyboardAnswers() const;

  // The clock of the run; tests replace it.
  Clock clock = systemClock;
  LocalTime now() const { return clock(); }
  // The UTC clock of the run; tests replace it.
  Clock utcClock = systemUtcClock;
  LocalTime nowUtc() const { return utcClock(); }

 private:
  struct File;
  File* find(std::string_view symbol) const;
  std::optional<std::string> readLineFrom(std::FILE* f);

  std::map<std::string, std::unique_ptr<File>, std::less<>> files_;
  TextWriter screen_;
  std::string output_;  // symbol of the current output; "" = screen
  std::string input_;   // symbol of the current input; "" = keyboard
  std::optional<std::istringstream> keyboardText_;
};

}  // namespace brivel::platform
