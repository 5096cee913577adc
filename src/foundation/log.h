#pragma once

// The run's log "brivel.log" (French messages, one per line, no time stamp),
// its verbose echo, the date heading of journal entries and file time stamps.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/etat.h"

namespace brivel {

// File symbol of the log.
inline constexpr std::string_view kLogSymbol = "log";
inline constexpr std::string_view kLogFileName = "brivel.log";

// Opens (creating or emptying) the log on the symbol `log`; its lines end in
// CR LF, as in every text file the system writes. By default each line
// reaches the file as it is written; a run buffers its log and writes it out
// at the end of each step (flushLog, finEtape) and when it is closed. Throws
// platform::PlatformError when the file cannot be created.
void openLog(EtatFondation& g, std::string_view fileName = kLogFileName,
             platform::Buffering buffering = platform::Buffering::lines);
// Closes the log; nothing happens when it is not open.
void closeLog(EtatFondation& g);
// Writes out what the log holds; nothing happens when it is not open.
void flushLog(EtatFondation& g);

// The end of a step of a run: with timings asked for (the environment
// variable BRIVEL_TIMINGS set to anything but "" or "0"), logs
// "Duree de l'etape NAME : S s" with the wall time since debut; then writes
// the log out.
using Instant = std::chrono::steady_clock::time_point;
[[nodiscard]] inline Instant maintenant() { return std::chrono::steady_clock::now(); }
void finEtape(EtatFondation& g, std::string_view etape, Instant debut);
// Whether the run was asked to log the duration of its steps.
[[nodiscard]] bool dureesDemandees();

// With verbose on, writes msg and a line break to the current output first;
// then writes it to the log, and leaves the screen as the current output.
// Throws platform::PlatformError when the log is not open (a caller's bug
// outside a run).
void writeLog(EtatFondation& g, std::string_view msg);
// writeLog of the strings joined with nothing between them.
void writeLogLC(EtatFondation& g, const std::vector<std::string>& parts);
// The same as writeLog.
void dlg_notelog(EtatFondation& g, std::string_view msg);

// Turns the echo on when value is exactly "yes"; any other value changes nothing.
void assertVerbose(EtatFondation& g, std::string_view value);
void retractVerbose(EtatFondation& g);
void assertNoteLog(EtatFondation& g);
void retractNoteLog(EtatFondation& g);

// Writes "\n-- D/M/YYYY, H:M:S -->\t" (no leading zeros) to the current output.
void writeDateTime(EtatFondation& g);
// The heading text of writeDateTime for a given time, without the line break.
std::string dateTimeHeading(const platform::LocalTime& t);

// Last modification time of the first non-folder entry matching file (a name
// or a wildcard pattern) as "H-M-S-YYYY-M-D"; "" when nothing matches.
std::string fileTimeStamp(std::string_view file);

}  // namespace brivel
