// A recorded pair as the dump tool shows it: chains with their records,
// sentinels included, and the indexes with their keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document_fixture.h"
#include "support/run.h"

namespace brivel {
namespace {

using test::DocumentTest;

// Runs the dump tool on a file and collects its output, with error messages merged in so that a
// failing test can show them. Standard input is empty, so the tool cannot wait for a key. The
// status is -1 when the tool did not exit normally.
test::RunResult dump(const std::string& file) {
  test::RunResult r;
  std::string cmd = test::shellQuote((test::binaryDir() / "brivel-dump").string()) + " " + test::shellQuote(file) +
                    " 2>&1 </dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST_F(DocumentTest, DumpToolShowsARecordedPair) {
  if (!std::filesystem::exists(test::binaryDir() / "brivel-dump")) GTEST_SKIP() << "brivel-dump not built";
  assertbalisespreal(e, "p");
  texte("Le chat dort.");
  // Set before the second text, so that its segment s2 enters the third index, under "00000002".
  e.marquepreal = true;
  texte("Le chat r\xC3\xAAve.");
  // The closing records need the final counters and must be written before the stores are closed.
  // The images are then saved to disk, where a separate process can read them.
  completerDbSegment(seg(), {e.treesegnum, e.treesegid, e.treesegpreal}, *e.nbseg, *nbcarounbocc(e));
  completerDbToken(g, e, *e.nbtok, *e.nbocc);
  g.stores.close(kDbSegment);
  g.stores.close(kDbToken);
  g.stores.saveImage("_Segment1.dat", "_Segment1.dat");
  g.stores.saveImage("_Token1.dat", "_Token1.dat");

  test::RunResult s = dump("_Segment1.dat");
  ASSERT_EQ(s.status, 0) << s.out;
  // Two segments and two sentinels make four records. The third field is a running total of
  // tokens: 4 after s1, 8 at the end. The first literal is split because "b" would otherwise be
  // read as part of the hexadecimal escape.
  for (const char* attendu :
       {"chain \"\": 4 records", "s(\"s0\", 0, 0, [[[\"orth\", \"<D\xC3\xA9" "but de fichier>\"]]], 0, 0, [], [])",
        "s(\"s1\", 1, 4, ", "s(\"s3\", 3, 8, [[[\"orth\", \"<Fin de fichier>\"]]], 0, 0, [], [])",
        "chain \"NbSeg\": 1 record", "index \"index1\": key length 8, 4 entries", "\"00000003\" #",
        "index \"index2\": key length 40, 4 entries", "\"s2\" #", "index \"index3\": key length 8, 3 entries",
        "\"00000002\" #"})
    EXPECT_NE(s.out.find(attendu), std::string::npos) << attendu << "\n" << s.out;

  test::RunResult t = dump("_Token1.dat");
  ASSERT_EQ(t.status, 0) << t.out;
  // Five types and one sentinel make six records. The sentinel has no code, so the code index
  // holds five entries. "Le" occurs twice, and its segments are listed latest first.
  for (const char* attendu :
       {"chain \"\": 6 records", "t(\"Le\", \"Le\", \"AAA\", 2, [2, 1])", "t(\"r\xC3\xAAve\", \"r\xC3\xAAve\", \"AAE\", 1, [2])",
        "t(\" \xC2\xA4 \", \"\", \"\", 0, [])", "chain \"NbTok\": 1 record", "chain \"NbOcc\": 1 record",
        "index \"index1\": key length 20, 6 entries", "\" \xC2\xA4 \" #", "index \"index2\": key length 3, 5 entries",
        "\"AAE\" #", "index \"index3\": key length 20, 5 entries"})
    EXPECT_NE(t.out.find(attendu), std::string::npos) << attendu << "\n" << t.out;
}

}  // namespace
}  // namespace brivel
