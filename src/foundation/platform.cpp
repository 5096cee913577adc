/*
 * Gathers the Linux and std::filesystem calls behind small functions for paths, time, files,
 * processes, memory and text input and output. Replacement is the core of safe output: its
 * constructor opens a temporary file, seal() flushes, syncs and closes it, and publish() renames
 * it into place, while any failure goes through fail(), which abandons it and throws. Io maps
 * symbols to File objects, each pairing a stream with a TextWriter and perhaps a Replacement. The
 * current output and input are kept as symbol names and looked up at each use, so closing a symbol
 * must also clear those names.
 */
#include "foundation/platform.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brivel::platform {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Paths

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Leading separators of b are dropped, so "work/" and "/log.txt" give "work/log.txt", and an
// absolute b becomes relative to a. With an empty a, b comes back untouched.
std::string joinPath(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  std::string out(a);
  if (!isSeparator(out.back())) out += '/';
  while (!b.empty() && isSeparator(b.front())) b.remove_prefix(1);
  out += b;
  return out;
}

static std::size_t lastSeparator(std::string_view name) {
  // i stays one above the index it tests, because an unsigned index counting down to zero could
  // never become negative to end the loop.
  for (std::size_t i = name.size(); i > 0; --i)
    if (isSeparator(name[i - 1])) return i - 1;
  return std::string_view::npos;
}

std::string folderPart(std::string_view name) {
  std::size_t p = lastSeparator(name);
  return p == std::string_view::npos ? std::string() : std::string(name.substr(0, p + 1));
}

std::string namePart(std::string_view name) {
  std::size_t p = lastSeparator(name);
  return p == std::string_view::npos ? std::string(name) : std::string(name.substr(p + 1));
}

bool hasFolder(std::string_view name) { return lastSeparator(name) != std::string_view::npos; }

std::string executableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable link the current folder stands in, still ending with '/' as callers expect.
  if (ec || exe.empty()) return "./";
  std::string folder = exe.parent_path().string();
  // For a program directly under the root, the parent is already "/", and a second '/' must not be
  // added.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// ---------------------------------------------------------------------------
// Clock

LocalTime localTimeOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime lt;
  // The C library counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 become 2024
  // and 1. hundredths keeps its default 0, since a time_t holds whole seconds.
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  return lt;
}

LocalTime systemClock() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Seconds and fraction come from a single clock reading, so they belong to the same instant:
  // 1700000000987 ms gives second 1700000000 and 98 hundredths.
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  LocalTime lt = localTimeOf(t);
  lt.hundredths = static_cast<int>((ms % 1000) / 10);
  return lt;
}

LocalTime systemUtcClock() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.hundredths = static_cast<int>((ms % 1000) / 10);
  return lt;
}

// ---------------------------------------------------------------------------
// File system

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  // Iterative match with backtracking to the last '*'.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first matches nothing; its place and the position in the name are remembered so
      // that it can take more later.
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and matching resumes just after it. With "a*c" and
      // "abcc", the star first takes "b", the first 'c' matches but a character is left over, so
      // the star takes "bc" and the last 'c' ends the match.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Once the name is used up, only trailing stars may remain, as they can match nothing.
  return p == pattern.size();
}

std::vector<FoundFile> findFiles(std::string_view pattern) {
  std::vector<FoundFile> out;
  std::string folder = folderPart(pattern);
  std::string mask = namePart(pattern);
  // A user's '\' between folders reads as '/'.
  std::string dir = folder;
  std::replace(dir.begin(), dir.end(), '\\', '/');
  std::error_code ec;
  // A mask without a folder searches the current one, yet the paths returned get no "./", because
  // they are built from the folder as the user typed it.
  fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
  if (ec) return out;
  for (const auto& entry : it) {
    std::error_code ec2;
    if (!entry.is_regular_file(ec2) || ec2) continue;
    std::string name = entry.path().filename().string();
    if (!wildcardMatch(mask, name)) continue;
    struct stat st {};
    std::time_t mtime = 0;
    // A file that vanishes or cannot be examined at this point is still listed, with time 0.
    if (::stat(entry.path().c_str(), &st) == 0) mtime = st.st_mtime;
    out.push_back({folder + name, name, mtime});
  }
  // Directory order is unspecified, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return out;
}

bool fileExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return false;
  return !S_ISDIR(st.st_mode);
}

bool dirExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode);
}

bool sameFile(std::string_view a, std::string_view b) {
  std::string x(a), y(b);
  std::replace(x.begin(), x.end(), '\\', '/');
  std::replace(y.begin(), y.end(), '\\', '/');
  if (x.empty() || y.empty()) return false;
  std::error_code ec;
  const bool ex = fs::exists(x, ec), ey = fs::exists(y, ec);
  if (ex && ey) {
    const bool same = fs::equivalent(x, y, ec);
    return !ec && same;
  }
  // When just one of the two exists, they cannot be the same file.
  if (ex != ey) return false;
  // Neither exists yet: the folders that do are resolved, the rest compared
  // as written.
  const fs::path px = fs::weakly_canonical(x, ec);
  if (ec) return false;
  const fs::path py = fs::weakly_canonical(y, ec);
  return !ec && px == py;
}

bool copyFile(std::string_view from, std::string_view to) {
  std::error_code ec;
  fs::copy_file(fs::path(from), fs::path(to), fs::copy_options::overwrite_existing, ec);
  return !ec;
}

bool renameFile(std::string_view from, std::string_view to) {
  return std::rename(std::string(from).c_str(), std::string(to).c_str()) == 0;
}

bool deleteFile(std::string_view path) { return std::remove(std::string(path).c_str()) == 0; }

// ---------------------------------------------------------------------------
// Files that replace their target

bool syncFolderOf(const std::string& file) {
  std::string folder = folderPart(file);
  if (folder.empty()) folder = ".";
  // Opening the folder itself is what lets fsync write its entries; syncing the file alone would
  // not make its new name durable.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string temporaryName(std::string_view target) {
  // For process 4321, "a.txt" gives "a.txt.tmp4321". removeStaleTemporaries() parses this form, so
  // the two must change together.
  return std::string(target) + ".tmp" + std::to_string(static_cast<long>(::getpid()));
}

// target_ is declared before place_ and is therefore initialized first: place_ copies the member,
// not the parameter already moved from.
Replacement::Replacement(std::string target, bool keep) : target_(std::move(target)), place_(target_) {
  struct stat st {};
  const bool existe = ::stat(target_.c_str(), &st) == 0;
  if (existe) {
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe has no content to keep in place: it is written
      // as it is.
      direct_ = true;
      stream_ = std::fopen(target_.c_str(), keep ? "ab" : "wb");
      if (!stream_) throw PlatformError("cannot create " + target_ + ": " + std::strerror(errno));
      return;
    }
    // A link goes on leading to the file: the file it leads to is replaced.
    std::error_code ec;
    if (fs::is_symlink(target_, ec)) {
      const fs::path vrai = fs::canonical(target_, ec);
      if (!ec) place_ = vrai.string();
    }
  }
  // What a killed run left for this target goes first.
  (void)removeStaleTemporaries(place_);
  // The name is built from place_, not target_, so the temporary file sits in the folder of the
  // real file even through a link; rename() cannot cross file systems.
  temporary_ = temporaryName(place_);
  stream_ = std::fopen(temporary_.c_str(), "wb");
  if (!stream_) throw PlatformError("cannot create " + target_ + ": " + std::strerror(errno));
  // Whoever could read the earlier file reads the new one, no more.
  if (existe) (void)::fchmod(::fileno(stream_), st.st_mode & 07777);
  if (!keep) return;
  std::FILE* old = std::fopen(place_.c_str(), "rb");
  if (!old) {
    // A target that does not exist leaves nothing to copy, and the new file starts empty. Any
    // other error fails, so that a report to be extended is not silently replaced by a shorter
    // one.
    if (errno == ENOENT) return;
    // The destructor does not run for an object whose constructor throws, so fail() itself closes
    // and removes the temporary file.
    fail("cannot read it");
  }
  char buf[1 << 16];
  bool ok = true;
  for (std::size_t n; ok && (n = std::fread(buf, 1, sizeof buf, old)) > 0;) ok = std::fwrite(buf, 1, n, stream_) == n;
  ok = ok && std::ferror(old) == 0;
  std::fclose(old);
  if (!ok) fail("cannot copy what it holds");
}

Replacement::~Replacement() {
  // After a successful publish(), done_ is set and nothing is removed; every other way out of
  // scope drops the temporary file.
  if (!done_) abandon();
}

void Replacement::fail(const std::string& what) {
  // The reason is taken before abandon(), whose own calls may change errno. A zero errno adds no
  // reason.
  const std::string why = errno ? std::string(": ") + std::strerror(errno) : std::string();
  abandon();
  throw PlatformError("cannot write " + target_ + " (" + what + ")" + why);
}

void Replacement::seal() {
  // A published or abandoned file cannot be sealed again, so a second publish() throws here too.
  if (done_) throw PlatformError("cannot write " + target_ + " (already closed)");
  if (sealed_) return;
  // Clearing errno keeps an unrelated earlier error out of the message.
  errno = 0;
  // The stream's error flag stays set after a failed fwrite, so writers may stop early without
  // reporting it and leave the failure to be found here.
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) fail("a write failed");
  // A direct target is not synced: fsync fails on a pipe, which has no storage behind it.
  if (!direct_ && ::fsync(::fileno(stream_)) != 0) fail("its bytes could not be made durable");
  const int closed = std::fclose(stream_);
  // The stream is gone even when fclose fails; clearing the pointer first keeps abandon() from
  // closing it twice.
  stream_ = nullptr;
  if (closed != 0) fail("it could not be closed");
  sealed_ = true;
}

void Replacement::publish() {
  seal();
  if (direct_) {
    done_ = true;
    return;
  }
  errno = 0;
  // rename() swaps the name in one step, so a reader opening the path sees either the old content
  // or the new, never a part.
  if (std::rename(temporary_.c_str(), place_.c_str()) != 0) fail("it could not take the place of the file");
  done_ = true;
  // The file is in place; a folder that cannot be synced only loses the
  // rename's durability, not the file.
  (void)syncFolderOf(place_);
}

void Replacement::abandon() {
  if (done_) return;
  done_ = true;
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  // In direct mode there is no temporary file, and the target itself must stay.
  if (!direct_) std::remove(temporary_.c_str());
}

void writeFileReplacing(std::string_view target, std::initializer_list<std::string_view> pieces) {
  Replacement r{std::string(target)};
  for (std::string_view p : pieces)
    if (std::fwrite(p.data(), 1, p.size(), r.stream()) != p.size()) break;  // publish() tells the failure
  r.publish();
}

void copyFileReplacing(std::string_view from, std::string_view to) {
  std::FILE* in = std::fopen(std::string(from).c_str(), "rb");
  if (!in) throw PlatformError("cannot read " + std::string(from) + ": " + std::strerror(errno));
  try {
    Replacement r{std::string(to)};
    char buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
      if (std::fwrite(buf, 1, n, r.stream()) != n) break;
    // A read error also ends the loop with a zero count. It must be checked before publish(), or a
    // truncated copy would replace the target.
    if (std::ferror(in)) throw PlatformError("cannot read " + std::string(from) + ": " + std::strerror(errno));
    r.publish();
  } catch (...) {
    std::fclose(in);
    throw;
  }
  std::fclose(in);
}

// Signal 0 delivers nothing and only tests whether the process can be signalled. A refusal for
// lack of permission still proves that it exists; ESRCH alone means that it does not.
bool processAlive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH); }

bool isExecutableFile(std::string_view path) {
  const std::string p(path);
  struct stat st {};
  // The regular file test matters because a folder that may be searched also passes access() with
  // X_OK.
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

std::optional<long> startProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> strings;
  strings.reserve(args.size() + 1);
  strings.push_back(program);
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(strings.size() + 1);
  // Pointers are taken only once all the strings are in place, since a vector that grew would move
  // them. With one argument "a", argv holds the program path, "a" and the closing null.
  for (std::string& a : strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
  return static_cast<long>(pid);
}

std::size_t removeStaleTemporaries(std::string_view target) {
  const std::string prefix = namePart(target) + ".tmp";
  std::string folder = folderPart(target);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  std::size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    long pid = 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    const auto [p, err] = std::from_chars(first, last, pid);
    // The whole rest of the name must be a number, so "a.txt.tmp12x" is left alone. This process's
    // own file is skipped because it may still be being written.
    if (err != std::errc() || p != last || pid == static_cast<long>(::getpid()) || processAlive(pid)) continue;
    std::error_code ec2;
    if (it->is_regular_file(ec2) && fs::remove(it->path(), ec2)) ++removed;
  }
  return removed;
}

bool makeDirectory(std::string_view path) {
  std::string p(path);
  // Parent folders are not created, and the process's umask narrows the mode.
  if (::mkdir(p.c_str(), 0777) == 0) return true;
  return errno == EEXIST && dirExists(p);
}

// ---------------------------------------------------------------------------
// Memory

void releasePages(char* data, std::size_t size) {
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // The start is rounded up and the end down, which needs a page size that is a power of two. With
  // pages of 4096, address 5000 and size 10000, first is 8192 and end is 12288: one page is
  // released.
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + size) & ~(page - 1);
  // A range that holds no whole page leaves nothing to release.
  if (end <= first) return;
  // Advice: pages the system keeps still hold the caller's memory.
  (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

// ---------------------------------------------------------------------------
// Text output

void TextWriter::put(std::string_view s) {
  if (s.empty()) return;
  // Remembered across calls so that a line end arriving in the next write can tell whether its CR
  // is already out. An empty text returns above and leaves the flag alone.
  lastWasCr_ = s.back() == '\r';
  if (sink_) {
    sink_->append(s);
    return;
  }
  if (!file_) throw PlatformError("write on a closed text file");
  if (std::fwrite(s.data(), 1, s.size(), file_) != s.size())
    throw PlatformError("write error" + (path_.empty() ? std::string() : " on " + path_) + ": " +
                        std::string(std::strerror(errno)));
}

void TextWriter::write(std::string_view s) {
  // Checked here as well as in put(), which returns early on empty text, so that even an empty
  // write on a closed writer throws.
  if (!sink_ && !file_) throw PlatformError("write on a closed text file");
  if (end_ == LineEnd::lf) {
    put(s);
    return;
  }
  std::size_t p = s.find('\n');
  if (p == std::string_view::npos) {
    put(s);
    return;
  }
  // One write of the converted text: the buffered lines of a long search are
  // megabytes, and a write call per line would cost more than the copy.
  converted_.clear();
  // Each LF adds at most one byte, so the extra sixteenth suffices when lines average 16 bytes or
  // more: 160 bytes reserve 170. Shorter lines just make the string grow.
  converted_.reserve(s.size() + s.size() / 16);
  std::size_t start = 0;
  for (; p != std::string_view::npos; p = s.find('\n', start)) {
    converted_.append(s.substr(start, p - start));
    // An LF that opens the text looks back to the previous write: "a\r" followed by "\nb" comes
    // out as "a\r\nb", with no second CR.
    const bool crBefore = p > 0 ? s[p - 1] == '\r' : lastWasCr_;
    converted_.append(crBefore ? "\n" : "\r\n");
    start = p + 1;
  }
  converted_.append(s.substr(start));
  put(converted_);
  // clear() would keep the capacity, so swapping with an empty string is what frees a buffer above
  // 1 MiB; smaller ones are kept for reuse.
  if (converted_.capacity() > (1u << 20)) std::string().swap(converted_);
}

void TextWriter::newline() {
  if (end_ == LineEnd::lf) put("\n");
  else put(lastWasCr_ ? std::string_view("\n") : std::string_view("\r\n"));
}

void TextWriter::flush() {
  if (file_ && !sink_) std::fflush(file_);
}

bool TextWriter::flushChecked() {
  // Captured text has no stream that could fail and gives true; a writer with neither sink nor
  // file gives false.
  if (sink_ || !file_) return sink_ != nullptr;
  return std::fflush(file_) == 0 && std::ferror(file_) == 0;
}

// ---------------------------------------------------------------------------
// Io

struct Io::File {
  std::FILE* f = nullptr;
  FileMode mode = FileMode::read;
  TextWriter writer;
  std::unique_ptr<char[]> buffer;  // the stream's buffer, freed after the stream is closed
  std::unique_ptr<Replacement> replacement;  // a file that replaces its path: it owns f
  ~File() {
    if (f && !replacement) std::fclose(f);
    replacement.reset();  // abandoned unless published, before the buffer goes
  }
};

Io::Io() : screen_(stdout, LineEnd::lf) {}
// Defined here, where File is complete, because destroying the map's unique_ptr elements needs its
// full type.
Io::~Io() = default;

Io::File* Io::find(std::string_view symbol) const {
  // The map's transparent comparison allows a lookup by string_view without building a string.
  auto it = files_.find(symbol);
  return it == files_.end() ? nullptr : it->second.get();
}

void Io::open(std::string_view symbol, std::string_view path, FileMode mode, LineEnd end, Buffering buffering) {
  // Closing comes first, so an unpublished replacement of the same path removes its temporary file
  // before a new one of the same name is created. If the open then fails, the symbol stays closed.
  close(symbol);
  auto file = std::make_unique<File>();
  std::FILE* f = nullptr;
  if (mode == FileMode::replace || mode == FileMode::replaceAppend) {
    file->replacement = std::make_unique<Replacement>(std::string(path), mode == FileMode::replaceAppend);
    f = file->replacement->stream();
  } else {
    const char* how = mode == FileMode::write ? "wb" : mode == FileMode::append ? "ab" : "rb";
    f = std::fopen(std::string(path).c_str(), how);
    if (!f)
      throw PlatformError("cannot open " + std::string(path) + ": " + std::string(std::strerror(errno)));
  }
  file->f = f;
  file->mode = mode;
  file->writer = TextWriter(f, end, std::string(path));
  // A stream that already holds the copy of an appended report keeps the
  // buffer it has (a buffer is only set before the first write).
  if (mode != FileMode::read && mode != FileMode::replaceAppend) {
    // A long run writes its log and exports in millions of short pieces: a
    // buffer of this size turns them into a few hundred system calls.
    constexpr std::size_t kBuffer = 1 << 16;
    file->buffer = std::make_unique<char[]>(kBuffer);
    std::setvbuf(f, file->buffer.get(), buffering == Buffering::lines ? _IOLBF : _IOFBF, kBuffer);
  }
  files_.emplace(std::string(symbol), std::move(file));
}

void Io::openCapture(std::string_view symbol, std::string* sink, LineEnd end) {
  close(symbol);
  auto file = std::make_unique<File>();
  file->mode = FileMode::write;
  file->writer = TextWriter(nullptr, end);
  // Only the pointer is kept: the string must outlive the symbol's use. f stays null, so nothing
  // is closed later.
  file->writer.captureInto(sink);
  files_.emplace(std::string(symbol), std::move(file));
}

bool Io::close(std::string_view symbol) {
  auto it = files_.find(symbol);
  if (it == files_.end()) return false;
  // Cleared before the entry goes, so that out() and the reading methods never look up a symbol
  // that no longer exists.
  if (output_ == symbol) output_.clear();
  if (input_ == symbol) input_.clear();
  files_.erase(it);
  return true;
}

// The file is already sealed when publish() runs, so its own call to seal() returns at once.
void Io::publish(std::string_view symbol) { seal(symbol)->publish(); }

std::unique_ptr<Replacement> Io::seal(std::string_view symbol) {
  auto it = files_.find(symbol);
  if (it == files_.end() || !it->second->replacement)
    throw PlatformError("text file '" + std::string(symbol) + "' does not replace a file");
  if (output_ == symbol) output_.clear();
  if (input_ == symbol) input_.clear();
  std::unique_ptr<File> file = std::move(it->second);
  files_.erase(it);
  // The Replacement owns the stream. Once it is moved out below, ~File would take a non-null f for
  // a plain stream and close it again.
  file->f = nullptr;
  // Sealing closes the stream while file still holds the buffer it writes from; the buffer is
  // freed only on return.
  file->replacement->seal();  // throws after abandoning
  return std::move(file->replacement);
}

bool Io::isOpen(std::string_view symbol) const { return find(symbol) != nullptr; }

void Io::flush(std::string_view symbol) {
  if (File* f = find(symbol); f && f->mode != FileMode::read) f->writer.flush();
}

TextWriter& Io::writer(std::string_view symbol) {
  File* f = find(symbol);
  if (!f || f->mode == FileMode::read)
    throw PlatformError("text file '" + std::string(symbol) + "' is not open for writing");
  return f->writer;
}

void Io::selectScreen() { output_.clear(); }

void Io::selectOutput(std::string_view symbol) {
  (void)writer(symbol);  // checks that it is open for writing
  output_ = std::string(symbol);
}

TextWriter& Io::out() { return output_.empty() ? screen_ : writer(output_); }

void Io::selectKeyboard() { input_.clear(); }

void Io::selectInput(std::string_view symbol) {
  File* f = find(symbol);
  // Together with the clearing in close() and seal(), this check lets the reading methods use
  // find(input_) without testing for null.
  if (!f || f->mode != FileMode::read)
    throw PlatformError("text file '" + std::string(symbol) + "' is not open for reading");
  input_ = std::string(symbol);
}

void Io::setKeyboardText(std::string text) { keyboardText_.emplace(std::move(text)); }

std::optional<std::string> Io::readLineFrom(std::FILE* f) {
  if (!f) return std::nullopt;
  std::string line;
  // Tells an empty line from the end of input: "a\n\nb" gives "a", "", "b" and then nullopt, the
  // last line needing no LF.
  bool any = false;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!any) return std::nullopt;
  // Just one CR is removed, as part of the line end; an earlier one belongs to the text.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool Io::keyboardAnswers() const { return keyboardText_.has_value() || ::isatty(STDIN_FILENO) == 1; }

std::optional<std::string> Io::readLine() {
  if (input_.empty()) {
    if (keyboardText_) {
      std::string line;
      if (!std::getline(*keyboardText_, line)) return std::nullopt;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    return readLineFrom(stdin);
  }
  return readLineFrom(find(input_)->f);
}

std::optional<char> Io::readChar() {
  if (input_.empty() && keyboardText_) {
    char c;
    if (!keyboardText_->get(c)) return std::nullopt;
    return c;
  }
  std::FILE* f = input_.empty() ? stdin : find(input_)->f;
  // Kept as an int until the test, since a byte of value 255 stored in a char could be mistaken
  // for EOF.
  int c = std::fgetc(f);
  if (c == EOF) return std::nullopt;
  return static_cast<char>(c);
}

std::string Io::readRest() {
  std::string out;
  if (input_.empty() && keyboardText_) {
    out.assign(std::istreambuf_iterator<char>(*keyboardText_), std::istreambuf_iterator<char>());
    return out;
  }
  std::FILE* f = input_.empty() ? stdin : find(input_)->f;
  // A file's rest is sized before it is read (with room for the line end
  // the reader may add): a long text would otherwise be copied as it grows
  // and kept in a buffer of up to twice its size.
  struct stat st {};
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
    // ftell counts what the program has consumed, while the descriptor may be further on because
    // of buffering. After 200 bytes of a 1000-byte file, 801 are reserved.
    const long pos = std::ftell(f);
    if (pos >= 0 && st.st_size > pos) out.reserve(static_cast<std::size_t>(st.st_size - pos) + 1);
  }
  char buf[1 << 16];
  // The size was only a hint: reading goes on to the end, so pipes, terminals and files that grow
  // meanwhile work too.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  return out;
}

}  // namespace brivel::platform
