// brivel -import_wordlist: a word list of pairs SOURCE TAB TARGET into a
// word-pair lexicon store, each distinct pair with the number of its lines.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/brivel.h"
#include "foundation/store.h"
#include "frontend.h"
#include "support/files.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// The text is looked for without a line ending, so that the successful runs can prove its absence
// whatever follows it. The test of stopped imports adds CR LF, the ending of the log's lines.
constexpr const char* kIncomplete =
    "Importation incomplete. Les lignes tabulees doivent avoir le format suivant : MotSource tab MotCible.";

// The first number counts the lines taken in, repeats included, and the second the distinct pairs,
// so three lines of one pair give 3 and 1. No line ending is included because callers look for the
// sentence on the screen, where LF follows, and in the log, where CR LF does.
std::string ligneCompte(std::uint32_t paires, std::uint32_t nouvelles) {
  return std::to_string(paires) + " paires de mots enregistrees (dont " + std::to_string(nouvelles) +
         " sont nouvelles dans le lexique).";
}

// The pairs of a lexicon store with their counts, read as a user's program
// would: the index "index" leads from each pair to its count.
std::map<std::string, std::uint32_t> lexique(const std::string& fichier) {
  store::StoreSystem stores;
  store::Store& s = stores.openReadOnly("lu", fichier, store::Place::in_file);
  EXPECT_EQ(s.indexNames(), std::vector<std::string>{"index"});
  store::Index& index = s.openIndex("index");
  // This is the key length in bytes at which long pairs are cut. The test of pairs alike in their
  // first 41 bytes builds its terms around this number.
  EXPECT_EQ(index.keyLength(), 41);
  std::map<std::string, std::uint32_t> paires;
  // The reference leads to the count, while the key is read from the index's current entry. Both
  // belong to the same entry only until next() moves on, so the key has to be read inside the loop
  // body.
  for (std::optional<store::Ref> r = index.first(); r; r = index.next())
    paires[index.current()->first] = s.read<std::uint32_t>(*r);
  // The walk sees only what the index reaches. Comparing the chain's size with the map catches a
  // record that no index entry leads to, and also two entries with the same key, which the map
  // would fold into one.
  EXPECT_EQ(s.chainSize(""), paires.size());
  return paires;
}

TEST(ImportLexique, CountsEachPairAndSaysHowMany) {
  struct Cas {
    const char* nom;
    std::string liste;
    std::map<std::string, std::uint32_t> paires;
    std::uint32_t lues, nouvelles;
  } cas[] = {
      {"one pair three times", "chat\tcat\nchat\tcat\nchat\tcat\n", {{"chat\tcat", 3}}, 3, 1},
      {"an empty target, no final line break", "chien\t\nchat\tcat\nchien\t",
       {{"chien\t", 2}, {"chat\tcat", 1}}, 3, 2},
      {"an empty list", "", {}, 0, 0},
      {"CR LF lines after a byte-order mark", "\xEF\xBB\xBFmaison\thouse\r\nmaison\thome\r\n",
       {{"maison\thouse", 1}, {"maison\thome", 1}}, 2, 2},
      {"case and blanks kept", "Chat\tcat\nchat \tcat\n", {{"Chat\tcat", 1}, {"chat \tcat", 1}}, 2, 2},
  };
  for (const Cas& c : cas) {
    // A folder for each case keeps the words.dat and brivel.log of one run from satisfying the
    // checks of the next.
    ScratchDir dir;
    writeFile("words.txt", c.liste);
    // No store is named here, so the run has to derive words.dat from words.txt.
    const SplitRun r = runBrivelSplit({"-import_wordlist", "words.txt"});
    EXPECT_EQ(r.status, kExitExported) << c.nom << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, "") << c.nom;
    EXPECT_NE(r.out.find(ligneCompte(c.lues, c.nouvelles) + "\n"), std::string::npos) << c.nom << "\n" << r.out;
    EXPECT_NE(r.out.find("Lexicon written to words.dat\n"), std::string::npos) << c.nom << "\n" << r.out;
    const std::string log = readFile("brivel.log");
    EXPECT_NE(log.find(ligneCompte(c.lues, c.nouvelles) + "\r\n"), std::string::npos) << c.nom << "\n" << log;
    // An empty list is a complete import of nothing, so even that case must not log the incomplete
    // message.
    EXPECT_EQ(log.find(kIncomplete), std::string::npos) << c.nom;
    EXPECT_EQ(lexique("words.dat"), c.paires) << c.nom;
  }
}

// The first line that is not one pair ends the import: the pairs before it
// are kept, the log says the import is incomplete, and the run says where
// it stopped and fails.
TEST(ImportLexique, ALineThatIsNoPairStopsTheImport) {
  struct Cas {
    const char* nom;
    std::string liste;
    std::uint32_t ligne;
    std::map<std::string, std::uint32_t> paires;
  } cas[] = {
      {"an empty line in the middle", "un\tone\n\ndeux\ttwo\n", 2, {{"un\tone", 1}}},
      {"a line without a tab", "un\tone\nun\tone\ndeux two\ntrois\tthree\n", 3, {{"un\tone", 2}}},
      {"a line with two tabs", "un\tone\ttwo\nun\tone\n", 1, {}},
  };
  for (const Cas& c : cas) {
    ScratchDir dir;
    writeFile("words.txt", c.liste);
    const SplitRun r = runBrivelSplit({"-import_wordlist", "words.txt", "lex.dat"});
    // The expected total is derived from the counts: the second case gives 2 lines read for 1
    // distinct pair, the two numbers that the log line must show.
    std::uint32_t lues = 0;
    for (const auto& [paire, n] : c.paires) lues += n;
    EXPECT_EQ(r.status, kExitFailed) << c.nom << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, "brivel: line " + std::to_string(c.ligne) +
                         " of words.txt is not SOURCE<tab>TARGET: the import stopped there, and lex.dat holds the " +
                         std::to_string(lues) + " pairs before it\n")
        << c.nom;
    const std::string log = readFile("brivel.log");
    const std::size_t incomplete = log.find(std::string(kIncomplete) + "\r\n");
    // The position found here is where the next search begins, so the test cannot usefully go on
    // without it.
    ASSERT_NE(incomplete, std::string::npos) << c.nom << "\n" << log;
    // Searching from the incomplete message onwards checks the order too: the count has to be
    // logged after it.
    EXPECT_NE(log.find(ligneCompte(lues, static_cast<std::uint32_t>(c.paires.size())) + "\r\n", incomplete),
              std::string::npos)
        << c.nom << "\n" << log;
    // The store must be readable even when the very first line stops the import; it is then a
    // valid store without pairs.
    EXPECT_EQ(lexique("lex.dat"), c.paires) << c.nom;
  }
}

// A list that cannot be read gives no store, and leaves one of that name as
// it was.
TEST(ImportLexique, AListThatCannotBeReadWritesNoStore) {
  std::vector<std::string> illisibles = {"folder.txt"};
  if (::geteuid() != 0) illisibles.push_back("locked.txt");  // root reads any file
  for (const std::string& liste : illisibles) {
    ScratchDir dir;
    fs::create_directory("folder.txt");
    writeFile("locked.txt", "un\tone\n");
    fs::permissions("locked.txt", fs::perms::none);
    // These bytes are no store at all. They only serve to show that the failed run neither
    // truncates nor replaces the file.
    writeFile("lex.dat", "earlier store");
    const SplitRun r = runBrivelSplit({"-import_wordlist", liste, "lex.dat"});
    EXPECT_EQ(r.status, kExitFailed) << liste << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, "brivel: the word list " + liste +
                         " could not be read (see brivel.log); no lexicon store written\n");
    EXPECT_NE(readFile("brivel.log").find("Impossible d'ouvrir le fichier indique\r\n"), std::string::npos);
    EXPECT_EQ(readFile("lex.dat"), "earlier store");
    // The checks above are EXPECT, not ASSERT, so a failed one still lets this line give the
    // permissions back before the scratch folder goes out of scope.
    fs::permissions("locked.txt", fs::perms::owner_all);
  }
}

// A source named *.dat is a store already: it is copied as it stands.
TEST(ImportLexique, AStoreFileIsCopiedWhole) {
  ScratchDir dir;
  // The length is given because the literal contains a NUL: without it the string would end after
  // 11 bytes and lose the NUL and the 0xFF, the two bytes that a copy made as text is most likely
  // to spoil.
  const std::string octets("any\tlayout\n\0\xFF", 13);
  writeFile("given.dat", octets);
  writeFile("lex.dat", "earlier store");
  const SplitRun r = runBrivelSplit({"-import_wordlist", "given.dat", "lex.dat"});
  EXPECT_EQ(r.status, kExitExported) << r.out << r.err;
  EXPECT_NE(r.out.find("Lexicon store copied to lex.dat\n"), std::string::npos) << r.out;
  EXPECT_EQ(readFile("lex.dat"), octets);
  EXPECT_EQ(readFile("given.dat"), octets);
}

// The store cuts its keys to 41 bytes: pairs alike in those bytes share one
// count, and the run names them instead of merging them unseen.
TEST(ImportLexique, PairsAlikeInTheirFirst41BytesAreNamed) {
  ScratchDir dir;
  // Forty letters and the tab fill the 41 bytes exactly, so nothing of the target is left in the
  // key and the targets one and two cannot be told apart.
  const std::string terme(40, 'x');
  writeFile("words.txt", terme + "\tone\n" + terme + "\ttwo\n" + terme + "\tone\nshort\tpair\n");
  const SplitRun r = runBrivelSplit({"-import_wordlist", "words.txt"});
  EXPECT_EQ(r.status, kExitExported) << r.out << r.err;
  EXPECT_EQ(r.err, "brivel: pairs alike in their first 41 bytes share one count: 1 counted with another pair (see "
                   "brivel.log)\n");
  EXPECT_NE(readFile("brivel.log")
                .find("La paire " + terme + "\ttwo (ligne 2) est comptee avec la paire " + terme +
                      "\tone : les cles du lexique ont au plus 41 octets.\r\n"),
            std::string::npos);
  EXPECT_NE(r.out.find(ligneCompte(4, 2)), std::string::npos) << r.out;
  EXPECT_EQ(lexique("words.dat"), (std::map<std::string, std::uint32_t>{{terme + "\t", 3}, {"short\tpair", 1}}));
}

TEST(ImportLexique, RefusedCommandLines) {
  ScratchDir dir;
  writeFile("words.txt", "un\tone\n");
  writeFile("given.dat", "store");
  fs::create_directory("folder");
  const std::string forme = "brivel -import_wordlist FILE [STORE]";
  const std::string arguments = "-import_wordlist takes a word list and, after it, the lexicon store to write: " + forme;
  // An empty FILE gets the same answer as a missing one. The store ./words.txt is recognised as
  // the list despite its other spelling, and given.dat without a STORE collides with itself
  // because the derived name is its own. The test creates neither brivel.log nor default.dat, yet
  // both names are refused.
  struct Cas {
    std::vector<std::string> args;
    std::string ligne;
  } cas[] = {
      {{"-import_wordlist"}, arguments},
      {{"-import_wordlist", "words.txt", "lex.dat", "more"}, arguments},
      {{"-import_wordlist", "missing.txt"}, "-import_wordlist: missing.txt is not found"},
      {{"-import_wordlist", ""}, arguments},
      {{"-import_wordlist", "words.txt", "folder"},
       "-import_wordlist: folder is not a file name (the lexicon store is a file)"},
      {{"-import_wordlist", "words.txt", "lex/"}, "-import_wordlist: lex/ is not a file name (the lexicon store is a file)"},
      {{"-import_wordlist", "words.txt", "nowhere/lex.dat"},
       "-import_wordlist: the folder nowhere/ of the lexicon store does not exist"},
      {{"-import_wordlist", "words.txt", "./words.txt"},
       "-import_wordlist: the lexicon store ./words.txt would replace the word list words.txt (name the store after "
       "it)"},
      {{"-import_wordlist", "given.dat"},
       "-import_wordlist: the lexicon store given.dat would replace the word list given.dat (name the store after "
       "it)"},
      {{"-import_wordlist", "words.txt", "brivel.log"},
       "-import_wordlist: the lexicon store brivel.log would replace brivel's brivel.log"},
      {{"-import_wordlist", "words.txt", "default.dat"},
       "-import_wordlist: the lexicon store default.dat would replace brivel's default.dat"},
      {{"a.en.txt", "a.fr.txt", "-import_wordlist", "words.txt"},
       "-import_wordlist is a command of its own, in the place of FILE1: " + forme},
  };
  for (const Cas& c : cas) attendreRefus(c.args, c.ligne);
}

}  // namespace
}  // namespace brivel::test
