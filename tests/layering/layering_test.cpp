// The include graph of src/ against the layering table of README.md, and the
// CMake links of each library against what its sources include. The table is
// read from the README so that it stays the one statement of the layering.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

// One row of the table. `place` is compared whole with a file path or with its folder part, so a
// folder keeps its final slash. An empty `permis` means that the library may include only its own
// headers.
struct Couche {
  std::string place;  // "src/align/" (a folder) or "src/main.cpp" (one file)
  std::set<std::string> permis;
};

// Library name -> its row of the table.
using Table = std::map<std::string, Couche>;

// Reads the bytes as they are, so a carriage return stays in the text. A file that cannot be
// opened gives an empty string: a lost README.md then shows as the missing-table error of
// lireTable.
std::string lireFichier(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Drops every backtick, then trims both ends. The carriage return in the end set lets a row with a
// CRLF ending still finish with '|', which cellules asks for.
std::string nettoyer(std::string s) {
  std::erase(s, '`');
  const auto debut = s.find_first_not_of(" \t");
  if (debut == std::string::npos) return {};
  const auto fin = s.find_last_not_of(" \t\r");
  return s.substr(debut, fin - debut + 1);
}

// "| a | b |" gives {"a", "b"}. A line without a bar at both ends gives an empty vector, which
// lireTable takes as "not a row"; a real row gives at least one cell, even "||", whose single cell
// is empty.
std::vector<std::string> cellules(const std::string& ligne) {
  std::vector<std::string> out;
  std::string s = nettoyer(ligne);
  if (s.size() < 2 || s.front() != '|' || s.back() != '|') return out;
  s = s.substr(1, s.size() - 2);
  std::size_t i = 0;
  for (;;) {
    const std::size_t barre = s.find('|', i);
    out.push_back(nettoyer(s.substr(i, barre == std::string::npos ? std::string::npos : barre - i)));
    if (barre == std::string::npos) return out;
    i = barre + 1;
  }
}

// The first table of the Layout section whose header reads
// "library | folder | may include". Problems go to `erreurs`.
Table lireTable(const std::string& readme, std::vector<std::string>& erreurs) {
  Table table;
  std::istringstream in(readme);
  std::string ligne;
  bool section = false;
  bool dedans = false;
  // Two flags drive the reading: `section` is true under the Layout heading, `dedans` once the
  // header row has been seen.
  while (std::getline(in, ligne)) {
    // A "### " heading does not start with "## ", so a subsection of Layout does not end the
    // section.
    if (ligne.starts_with("## ")) {
      if (dedans) break;
      section = nettoyer(ligne.substr(3)) == "Layout";
      continue;
    }
    if (!section) continue;
    const std::vector<std::string> c = cellules(ligne);
    if (!dedans) {
      dedans = c.size() == 3 && c[0] == "library" && c[1] == "folder" && c[2] == "may include";
      continue;
    }
    // The first line that is not closed by bars ends the table, and nothing after it is read.
    if (c.empty()) break;
    if (c.size() != 3) {
      erreurs.push_back("README.md: a row of the layering table without three cells: " + ligne);
      continue;
    }
    if (c[0].find_first_not_of("-: ") == std::string::npos) continue;  // the rule under the header
    Couche couche{c[1], {}};
    std::istringstream noms(c[2]);
    std::string nom;
    // "base, mid" gives two names. An empty cell, a hyphen and a long dash each leave the set
    // empty.
    while (std::getline(noms, nom, ',')) {
      nom = nettoyer(nom);
      if (!nom.empty() && nom != "-" && nom != "\u2014") couche.permis.insert(nom);
    }
    // emplace keeps the first row of a repeated name; the permissions of the second are dropped
    // along with the error.
    if (!table.emplace(c[0], couche).second) erreurs.push_back("README.md: library " + c[0] + " listed twice");
  }
  if (table.empty()) erreurs.push_back("README.md: no layering table (library | folder | may include) under ## Layout");
  // Checked after the last row, so that a library may name one listed below it.
  for (const auto& [nom, couche] : table)
    for (const std::string& p : couche.permis)
      if (!table.contains(p)) erreurs.push_back("README.md: " + nom + " may include " + p + ", which is not a library of the table");
  return table;
}

// The library of a source file given by its path under the tree's root
// ("src/align/chemin.cpp"): the row that names the file, or its folder.
std::optional<std::string> bibliotheque(const Table& table, const std::string& chemin) {
  // "src/align/chemin.cpp" gives "src/align/"; without a slash, npos + 1 wraps to 0 and the folder
  // is empty. The match is exact, so a file in src/align/sub/ belongs to no library unless that
  // folder has its own row.
  const std::string dossier = chemin.substr(0, chemin.rfind('/') + 1);
  for (const auto& [nom, couche] : table)
    if (couche.place == chemin || couche.place == dossier) return nom;
  return std::nullopt;
}

// The library whose folder is src/<premier>/.
std::optional<std::string> bibliothequeDuDossier(const Table& table, const std::string& premier) {
  // Include paths start below src/, so the "align" of "align/chemin.h" stands for "src/align/". A
  // row whose place is a single file cannot match here, hence no source may include the library of
  // src/main.cpp.
  for (const auto& [nom, couche] : table)
    if (couche.place == "src/" + premier + "/") return nom;
  return std::nullopt;
}

struct Inclusion {
  std::string fichier;  // "src/align/chemin.cpp"
  int ligne;
  std::string cible;  // "foundation/log.h"
};

std::vector<Inclusion> inclusions(const std::map<std::string, std::string>& sources) {
  // Quoted includes only: a header in angle brackets does not match. Blanks may stand around the
  // '#', but anything else before it, such as "//", prevents the match.
  static const std::regex motif(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Inclusion> out;
  for (const auto& [chemin, texte] : sources) {
    std::istringstream in(texte);
    std::string l;
    int n = 0;
    while (std::getline(in, l)) {
      ++n;
      std::smatch m;
      if (std::regex_search(l, m, motif)) out.push_back({chemin, n, m[1]});
    }
  }
  return out;
}

// Every include that the table does not allow, and every source file that
// belongs to no library of the table.
std::vector<std::string> verifierInclusions(const Table& table, const std::map<std::string, std::string>& sources) {
  std::vector<std::string> erreurs;
  for (const auto& [chemin, texte] : sources)
    if (!bibliotheque(table, chemin))
      erreurs.push_back(chemin + ": in a folder that the layering table of README.md does not list");
  // Runs after the pass over the files, so unlisted files are reported first and the rest follow
  // by path and line. The expected list of TheChecksFindEachKindOfFault rests on that order.
  for (const Inclusion& i : inclusions(sources)) {
    const std::optional<std::string> de = bibliotheque(table, i.fichier);
    // Already reported by the first pass; without a row there are no permissions to compare.
    if (!de) continue;
    const std::string ou = i.fichier + ":" + std::to_string(i.ligne) + ": includes \"" + i.cible + "\": ";
    const std::size_t barre = i.cible.find('/');
    if (barre == std::string::npos) {
      erreurs.push_back(ou + "not by its folder path");
      continue;
    }
    const std::optional<std::string> vers = bibliothequeDuDossier(table, i.cible.substr(0, barre));
    if (!vers) {
      erreurs.push_back(ou + "its folder " + i.cible.substr(0, barre) + "/ is not in the layering table of README.md");
      continue;
    }
    // A library may include itself without the table saying so. Permissions are not transitive: if
    // top may include mid and mid may include base, top still needs base in its own row.
    if (*vers != *de && !table.at(*de).permis.contains(*vers))
      erreurs.push_back(ou + *de + " may not include " + *vers + " (layering table of README.md)");
  }
  return erreurs;
}

// brivel_library(NAME DEPS brivel_a brivel_b ...) of a CMake file: NAME -> {a, b}.
std::map<std::string, std::set<std::string>> liensCMake(const std::string& cmake) {
  std::map<std::string, std::set<std::string>> out;
  // The leading \n ties a call to the start of a line, so a commented or indented call is skipped.
  // The argument part runs to the first ')', across line breaks.
  static const std::regex appel(R"(\nbrivel_library\(\s*(\w+)([^)]*)\))");
  static const std::regex lien(R"(brivel_(\w+))");
  for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), appel); it != std::sregex_iterator(); ++it) {
    // The reference creates the entry even when the call has no arguments, so a library without
    // links is still known to the callers.
    std::set<std::string>& liens = out[(*it)[1]];
    // A named copy is needed: the iterators below point into this string.
    const std::string args = (*it)[2];
    for (auto l = std::sregex_iterator(args.begin(), args.end(), lien); l != std::sregex_iterator(); ++l)
      liens.insert((*l)[1]);
  }
  return out;
}

// Every link of a library that none of its sources includes, and every
// included library that it does not link.
std::vector<std::string> verifierLiens(const Table& table, const std::map<std::string, std::string>& sources,
                                       const std::string& cmake) {
  std::vector<std::string> erreurs;
  const auto liens = liensCMake(cmake);
  std::map<std::string, std::set<std::string>> inclus;
  for (const Inclusion& i : inclusions(sources)) {
    const std::optional<std::string> de = bibliotheque(table, i.fichier);
    const std::size_t barre = i.cible.find('/');
    // Such includes are the matter of verifierInclusions; here they count for nothing.
    if (!de || barre == std::string::npos) continue;
    const std::optional<std::string> vers = bibliothequeDuDossier(table, i.cible.substr(0, barre));
    if (vers && *vers != *de) inclus[*de].insert(*vers);
  }
  for (const auto& [nom, deps] : liens) {
    // operator[] gives an empty set for a library that includes no other, so each of its links is
    // reported.
    const std::set<std::string>& vus = inclus[nom];
    for (const std::string& d : deps)
      if (!vus.contains(d))
        erreurs.push_back("src/CMakeLists.txt: brivel_" + nom + " links brivel_" + d + " but includes none of its headers");
    for (const std::string& v : vus)
      if (!deps.contains(v))
        erreurs.push_back("src/CMakeLists.txt: brivel_" + nom + " includes headers of " + v + " but does not link brivel_" + v);
  }
  return erreurs;
}

// The sources of the tree (headers and .cpp files), by their path from the
// tree's root.
std::map<std::string, std::string> sourcesDe(const fs::path& racine) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(racine / "src")) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    // Forward slashes on every platform, because bibliotheque cuts at '/' and compares with the
    // places of the table.
    out[fs::relative(e.path(), racine).generic_string()] = lireFichier(e.path());
  }
  return out;
}

// Non-fatal failures, so one run shows every error of the list instead of stopping at the first.
void montrer(const std::vector<std::string>& erreurs) {
  for (const std::string& e : erreurs) ADD_FAILURE() << e;
}

TEST(Layering, EveryIncludeOfSrcIsAllowedByTheReadmeTable) {
  const fs::path racine = brivel::test::sourceDir();
  std::vector<std::string> erreurs;
  const Table table = lireTable(lireFichier(racine / "README.md"), erreurs);
  montrer(erreurs);
  // With a faulty table the checks below would report consequences rather than causes.
  ASSERT_TRUE(erreurs.empty());
  for (const auto& [nom, couche] : table)
    EXPECT_TRUE(fs::exists(racine / couche.place)) << nom << ": " << couche.place << " does not exist";
  const auto sources = sourcesDe(racine);
  // Without this, a tree where no source is found would pass the check below.
  ASSERT_FALSE(sources.empty());
  montrer(verifierInclusions(table, sources));
}

TEST(Layering, EachLibraryLinksExactlyWhatItIncludes) {
  const fs::path racine = brivel::test::sourceDir();
  std::vector<std::string> erreurs;
  const Table table = lireTable(lireFichier(racine / "README.md"), erreurs);
  ASSERT_TRUE(erreurs.empty());
  const std::string cmake = lireFichier(racine / "src" / "CMakeLists.txt");
  const auto liens = liensCMake(cmake);
  // A row that names a single file needs no library of its own in CMake, so only folders are asked
  // for.
  for (const auto& [nom, couche] : table)
    if (couche.place.ends_with("/")) {
      EXPECT_TRUE(liens.contains(nom)) << "no brivel_library(" << nom << ") in src/CMakeLists.txt";
    }
  montrer(verifierLiens(table, sourcesDe(racine), cmake));
}

// The checks themselves, on a small tree: each kind of fault is found, and
// the edges the table allows are not.
TEST(Layering, TheChecksFindEachKindOfFault) {
  const std::string readme =
      "# x\n\n## Layout\n\nText.\n\n"
      "| library | folder | may include |\n"
      "| --- | --- | --- |\n"
      "| `base` | `src/base/` | \u2014 |\n"
      "| `mid` | `src/mid/` | base |\n"
      "| `top` | `src/top/` | base, mid |\n"
      "| `program` | `src/main.cpp` | top |\n\n"
      "## Next\n\n| library | folder | may include |\n| --- | --- | --- |\n| `late` | `src/late/` | |\n";
  std::vector<std::string> erreurs;
  const Table table = lireTable(readme, erreurs);
  ASSERT_TRUE(erreurs.empty());
  ASSERT_EQ(table.size(), 4u);  // the table of another section is not read
  EXPECT_EQ(table.at("top").permis, (std::set<std::string>{"base", "mid"}));
  EXPECT_TRUE(table.at("base").permis.empty());

  const std::map<std::string, std::string> sources = {
      {"src/main.cpp", "#include \"top/t.h\"\n"},
      {"src/base/b.h", "#pragma once\n#include <string>\n#include \"base/c.h\"\n"},
      {"src/base/b.cpp", "#include \"base/b.h\"\n\n#include \"mid/m.h\"\n"},
      {"src/mid/m.cpp", "#include \"base/b.h\"\n#include \"other/o.h\"\n#include \"m.h\"\n"},
      {"src/top/t.cpp", "#include \"mid/m.h\"\n  #  include \"program/p.h\"\n"},
      {"src/top/sub/s.cpp", "#include \"base/b.h\"\n"},
  };
  const std::vector<std::string> trouve = verifierInclusions(table, sources);
  // The 3 of b.cpp counts its empty second line. The include of program/p.h fails because the
  // place of program is a file, so no row stands for src/program/.
  const std::vector<std::string> attendu = {
      "src/top/sub/s.cpp: in a folder that the layering table of README.md does not list",
      "src/base/b.cpp:3: includes \"mid/m.h\": base may not include mid (layering table of README.md)",
      "src/mid/m.cpp:2: includes \"other/o.h\": its folder other/ is not in the layering table of README.md",
      "src/mid/m.cpp:3: includes \"m.h\": not by its folder path",
      "src/top/t.cpp:2: includes \"program/p.h\": its folder program/ is not in the layering table of README.md",
  };
  EXPECT_EQ(trouve, attendu);

  // The text opens with a comment line because liensCMake wants a newline before a call. The call
  // for mid spans two lines on purpose.
  const std::string cmake =
      "# libs\nbrivel_library(base)\nbrivel_library(mid DEPS brivel_base\n  brivel_top)\n"
      "brivel_library(top DEPS brivel_base)\n";
  const std::vector<std::string> liens = verifierLiens(table, sources, cmake);
  // base includes mid against the table, yet the missing link is reported too: the two checks are
  // independent. The link of top to base counts as unused because the one file that includes it,
  // src/top/sub/s.cpp, belongs to no library.
  const std::vector<std::string> liensAttendus = {
      "src/CMakeLists.txt: brivel_base includes headers of mid but does not link brivel_mid",
      "src/CMakeLists.txt: brivel_mid links brivel_top but includes none of its headers",
      "src/CMakeLists.txt: brivel_top links brivel_base but includes none of its headers",
      "src/CMakeLists.txt: brivel_top includes headers of mid but does not link brivel_mid",
  };
  EXPECT_EQ(liens, liensAttendus);

  std::vector<std::string> sansTable;
  lireTable("# x\n\n## Layout\n\nNo table.\n", sansTable);
  EXPECT_EQ(sansTable.size(), 1u);
  std::vector<std::string> inconnu;
  lireTable("## Layout\n| library | folder | may include |\n|---|---|---|\n| a | `src/a/` | b |\n", inconnu);
  EXPECT_EQ(inconnu, (std::vector<std::string>{"README.md: a may include b, which is not a library of the table"}));
}

}  // namespace
