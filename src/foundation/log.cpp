/*
 * Writes the run's log through the file symbol kLogSymbol of the shared state g, with an optional
 * echo to the current output. openLog must come before writeLog, whereas finEtape checks for an
 * open log and can be called without one. The verbose flag in g.logModule decides the echo at each
 * call. The date and time helpers only build text or write to the current output.
 */
#include "foundation/log.h"

#include <cstdio>
#include <cstdlib>

namespace brivel {

void openLog(EtatFondation& g, std::string_view fileName, platform::Buffering buffering) {
  g.io.open(kLogSymbol, fileName, platform::FileMode::write, platform::LineEnd::crlf, buffering);
}

void closeLog(EtatFondation& g) { g.io.close(kLogSymbol); }

void flushLog(EtatFondation& g) { g.io.flush(kLogSymbol); }

bool dureesDemandees() {
  const char* v = std::getenv("BRIVEL_TIMINGS");
  // The pointer is tested before it is read. Only "" and "0" mean no: "no" or "00" still turns the
  // timings on.
  return v && *v && std::string_view(v) != "0";
}

void finEtape(EtatFondation& g, std::string_view etape, Instant debut) {
  // writeLog would throw on a closed log, so a step that ends without one is passed over.
  if (!g.io.isOpen(kLogSymbol)) return;
  if (dureesDemandees()) {
    // Taken before the line is written, so the cost of logging and flushing is not part of the
    // duration.
    const double s = std::chrono::duration<double>(maintenant() - debut).count();
    char duree[32];
    std::snprintf(duree, sizeof duree, "%.3f", s);
    writeLog(g, "Duree de l'etape " + std::string(etape) + " : " + duree + " s");
  }
  // Done with or without timings, and after the duration line so that this line is written out
  // too.
  flushLog(g);
}

void writeLog(EtatFondation& g, std::string_view msg) {
  if (g.logModule.verbose) {
    g.io.out().line(msg);
    if (g.io.outputIsScreen()) g.io.screen().flush();
  }
  // How the line reaches the file is the log's buffering (see openLog).
  g.io.writer(kLogSymbol).line(msg);
  // A caller that had selected another output must select it again after logging.
  g.io.selectScreen();
}

void writeLogLC(EtatFondation& g, const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& p : parts) joined += p;
  writeLog(g, joined);
}

void dlg_notelog(EtatFondation& g, std::string_view msg) { writeLog(g, msg); }

void assertVerbose(EtatFondation& g, std::string_view value) {
  if (value == "yes") g.logModule.verbose = true;
}

void retractVerbose(EtatFondation& g) { g.logModule.verbose = false; }
void assertNoteLog(EtatFondation& g) { g.logModule.notelog = true; }
void retractNoteLog(EtatFondation& g) { g.logModule.notelog = false; }

std::string dateTimeHeading(const platform::LocalTime& t) {
  // Numbers are not padded: two minutes and five seconds past nine reads 9:2:5.
  return "-- " + std::to_string(t.day) + "/" + std::to_string(t.month) + "/" + std::to_string(t.year) + ", " +
         std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second) + " -->\t";
}

void writeDateTime(EtatFondation& g) {
  g.io.newline();
  g.io.write(dateTimeHeading(g.io.now()));
}

std::string fileTimeStamp(std::string_view file) {
  auto found = platform::findFiles(file);
  if (found.empty()) return "";
  // With a wildcard, only the first entry found counts, whichever is the most recent.
  platform::LocalTime t = platform::localTimeOf(found.front().mtime);
  return std::to_string(t.hour) + "-" + std::to_string(t.minute) + "-" + std::to_string(t.second) + "-" +
         std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day);
}

}  // namespace brivel
