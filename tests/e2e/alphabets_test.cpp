// A bitext in two scripts: the French side of a gold-aligned book written in
// Greek letters, so that the texts share no form but their numbers. Few
// anchors, so the engine searches intervals of hundreds of sentences: none
// may be left unsearched, every sentence is exported once and in order, and
// the alignment keeps the quality it had when first measured.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e.h"
#include "scorer.h"
#include "support/log.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

// One Latin letter (ASCII, or Latin-1 with its accent dropped) in Greek,
// case kept; nullptr for a character that is not a letter.
const char* enGrec(char32_t c) {
  static const char* const minuscules[26] = {"α", "β", "κ", "δ", "ε", "φ", "γ", "η", "ι", "ξ", "κ", "λ", "μ",
                                             "ν", "ο", "π", "θ", "ρ", "σ", "τ", "υ", "ω", "ψ", "χ", "υ", "ζ"};
  static const char* const majuscules[26] = {"Α", "Β", "Κ", "Δ", "Ε", "Φ", "Γ", "Η", "Ι", "Ξ", "Κ", "Λ", "Μ",
                                             "Ν", "Ο", "Π", "Θ", "Ρ", "Σ", "Τ", "Υ", "Ω", "Ψ", "Χ", "Υ", "Ζ"};
  // Latin-1 letters from U+00C0 to U+00FF, each as its base letter.
  static const char base[] = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
  if (c >= 'a' && c <= 'z') return minuscules[c - 'a'];
  if (c >= 'A' && c <= 'Z') return majuscules[c - 'A'];
  if (c == U'œ') return "οε";
  if (c == U'Œ') return "ΟΕ";
  if (c >= 0xC0 && c <= 0xFF) {
    const char b = base[c - 0xC0];
    if (b >= 'a' && b <= 'z') return minuscules[b - 'a'];
    if (b >= 'A' && b <= 'Z') return majuscules[b - 'A'];
  }
  return nullptr;
}

// The text of one <w> element in Greek letters. Digits stay, and so do the
// comma, full stop and semicolon, which never anchor; every other sign
// becomes its full-width form, so that no form but a number is left in
// common with the English side.
std::string translitterer(const std::string& mot) {
  std::string out;
  for (std::size_t i = 0; i < mot.size();) {
    if (mot[i] == '&') {
      const std::size_t fin = mot.find(';', i);
      const std::string entite = mot.substr(i, fin == std::string::npos ? std::string::npos : fin - i + 1);
      if (entite == "&quot;") out += "＂";
      else if (entite == "&apos;") out += "＇";
      else if (entite == "&amp;") out += "＆";
      else out += entite;
      i += entite.size();
      continue;
    }
    const auto b = static_cast<unsigned char>(mot[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : (b & (0xFF >> (n + 1)));
    for (std::size_t k = 1; k < n && i + k < mot.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(mot[i + k]) & 0x3F);
    if (const char* g = enGrec(c)) {
      out += g;
    } else if ((c >= '0' && c <= '9') || c == ',' || c == '.' || c == ';') {
      out += static_cast<char>(c);
    } else if (c > 0x20 && c < 0x7F) {
      // U+FF01 to U+FF5E are the full-width forms of '!' to '~'.
      const char32_t f = c - 0x21 + 0xFF01;
      out += static_cast<char>(0xE0 | (f >> 12));
      out += static_cast<char>(0x80 | ((f >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (f & 0x3F));
    } else {
      out += mot.substr(i, n);
    }
    i += n;
  }
  return out;
}

// The xml text with the content of every <w> element transliterated.
std::string enLettresGrecques(const std::string& xml) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t w = xml.find("<w", pos);
    if (w == std::string::npos) break;
    const std::size_t debut = xml.find('>', w);
    const std::size_t fin = xml.find("</w>", debut);
    if (debut == std::string::npos || fin == std::string::npos) break;
    out.append(xml, pos, debut + 1 - pos);
    out += translitterer(xml.substr(debut + 1, fin - debut - 1));
    pos = fin;
  }
  out.append(xml, pos, std::string::npos);
  return out;
}

TEST(TwoScripts, TransliterationLeavesOnlyNumbersInCommon) {
  EXPECT_EQ(translitterer("Été"), "Ετε");
  EXPECT_EQ(translitterer("l'œil"), "λ＇οειλ");
  EXPECT_EQ(translitterer("1851"), "1851");
  EXPECT_EQ(translitterer("?"), "？");
  EXPECT_EQ(translitterer("&quot;"), "＂");
  EXPECT_EQ(translitterer(";"), ";");
  EXPECT_EQ(enLettresGrecques(R"(<s id="1"><w id="1.1">Alice</w> <w id="1.2">!</w></s>)"),
            R"(<s id="1"><w id="1.1">Αλικε</w> <w id="1.2">！</w></s>)");
}

// Measured when the book was first searched whole (bead and pair F1).
constexpr double kTolerance = 0.02;
constexpr double kBeadF1 = 0.784, kPairF1 = 0.846;

TEST(TwoScripts, AliceAgainstItsFrenchInGreekLettersIsSearchedWhole) {
  ScratchDir dir;
  const fs::path src = booksDir();
  fs::copy_file(src / "alice.en.xml", "alice.en.xml");
  writeFile("alice.el.xml", enLettresGrecques(readFile(src / "alice.fr.xml")));
  const RunResult r = runBrivel({"alice.en.xml", "alice.el.xml", "-format1", "xml", "-format2", "xml"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = logText();
  EXPECT_EQ(log.find("zone non alignee"), std::string::npos) << "an interval was left unsearched";

  std::string error;
  const auto ours = readCesAlign(readFile("alice.en-el.cesalign"), error);
  ASSERT_TRUE(ours) << error;
  EXPECT_EQ(sideIds(*ours, 1), sentenceIds(readFile("alice.en.xml")));
  EXPECT_EQ(sideIds(*ours, 2), sentenceIds(readFile("alice.el.xml")));
  const auto gold = readCesAlign(readFile(src / "alice.en-fr.gold.cesalign"), error);
  ASSERT_TRUE(gold) << error;
  const Scores s = score(*ours, *gold);
  std::printf("alice, French side in Greek letters: beads P %.3f R %.3f F1 %.3f; pairs P %.3f R %.3f F1 %.3f\n",
              s.links.precision(), s.links.recall(), s.links.f1(), s.pairs.precision(), s.pairs.recall(),
              s.pairs.f1());
  EXPECT_GE(s.links.f1(), kBeadF1 - kTolerance);
  EXPECT_GE(s.pairs.f1(), kPairF1 - kTolerance);
}

}  // namespace
}  // namespace brivel::test
