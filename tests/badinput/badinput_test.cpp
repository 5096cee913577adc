// Bad input given to the binary as a user would give it: every refusal ends
// the run with a French line in brivel.log, one line on standard error, exit
// 1 or 2 and no export; damaged text that can still be read is read, with
// one warning that counts the damage.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "foundation/store.h"
#include "support/log.h"
#include "support/run.h"
#include "support/scratch.h"

namespace brivel::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::size_t count(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + needle.size())) ++n;
  return n;
}

struct Issue {
  int status = -1;  // -1: killed by a signal (a crash)
  std::string out, err, log;
};

// The binary with standard output and standard error kept apart.
Issue run(const std::vector<std::string>& args) {
  std::string cmd = shellQuote(brivelExe().string());
  for (const auto& a : args) cmd += ' ' + shellQuote(a);
  cmd += " >run.stdout 2>run.stderr </dev/null";
  const int st = std::system(cmd.c_str());
  Issue r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = readFile("run.stdout");
  r.err = readFile("run.stderr");
  r.log = logText();
  return r;
}

std::string sample(const std::string& lang) { return readFile(sourceDir() / "samples" / ("lighthouse." + lang + ".txt")); }

// The sample as an xml text, one <s> element per sentence (cut after each
// ". "), inside one <text> element.
std::string sampleXml(const std::string& lang) {
  const std::string t = sample(lang);
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<text>\n";
  std::size_t debut = 0, n = 0;
  auto phrase = [&](std::size_t fin) {
    std::string s = t.substr(debut, fin - debut);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    while (!s.empty() && (s.front() == '\n' || s.front() == ' ')) s.erase(0, 1);
    if (!s.empty()) xml += "<s id=\"" + std::to_string(++n) + "\">" + s + "</s>\n";
  };
  for (std::size_t p = 0; p < t.size(); ++p)
    if ((t[p] == '.' && p + 1 < t.size() && (t[p + 1] == ' ' || t[p + 1] == '\n')) || t[p] == '\n') {
      phrase(p + 1);
      debut = p + 1;
    }
  phrase(t.size());
  return xml + "</text>\n";
}

// The sample as parser output: one LUNIT per sentence of the xml form, one
// TOKEN per blank-separated word.
std::string sampleXip(const std::string& lang) {
  const std::string xml = sampleXml(lang);
  std::string xip = "<XIPRESULT>\n";
  for (std::size_t p = xml.find("<s id="); p != std::string::npos; p = xml.find("<s id=", p + 1)) {
    const std::size_t debut = xml.find('>', p) + 1;
    const std::string phrase = xml.substr(debut, xml.find("</s>", debut) - debut);
    xip += "<LUNIT>\n<NODE num=\"0\" tag=\"TOP\">\n";
    std::size_t d = 0;
    for (std::size_t b = 0; b <= phrase.size(); ++b)
      if (b == phrase.size() || phrase[b] == ' ') {
        if (b > d) xip += "<TOKEN pos=\"W\">\n" + phrase.substr(d, b - d) + "\n</TOKEN>\n";
        d = b + 1;
      }
    xip += "</NODE>\n</LUNIT>\n";
  }
  return xip + "</XIPRESULT>\n";
}

// The sample in a markup format: txs and ces take the xml form as it is (a
// segment without token elements is cut into tokens from its text), xip its
// own.
std::string sampleIn(const std::string& format, const std::string& lang) {
  return format == "xip" ? sampleXip(lang) : sampleXml(lang);
}

// An html page of the sample, its sentences in paragraphs.
std::string sampleHtml(const std::string& lang) {
  std::string page = "<html><head><title>t</title></head><body>\n";
  std::string t = sample(lang);
  for (std::size_t d = 0, p; d < t.size(); d = p + 2) {
    p = t.find("\n\n", d);
    if (p == std::string::npos) p = t.size();
    page += "<p>" + t.substr(d, p - d) + "</p>\n";
  }
  return page + "</body></html>\n";
}

void writeSample() {
  writeFile("a.en.txt", sample("en"));
  writeFile("a.fr.txt", sample("fr"));
}

// A refusal as the user sees it: exit 1 or 2 (no crash), one line on
// standard error that points to the log, the reason in the log, no export.
void expectRefused(const Issue& r, const std::string& logLine, const fs::path& export_) {
  EXPECT_TRUE(r.status == 1 || r.status == 2) << "status " << r.status << "\n" << r.out << r.err;
  ASSERT_FALSE(r.err.empty()) << r.out;
  EXPECT_EQ(count(r.err, "\n"), 1u) << r.err;
  EXPECT_EQ(r.err.back(), '\n') << r.err;
  EXPECT_NE(r.err.find("(see brivel.log)"), std::string::npos) << r.err;
  EXPECT_NE(r.log.find(logLine), std::string::npos) << "log lacks \"" << logLine << "\":\n" << r.log;
  EXPECT_FALSE(fs::exists(export_)) << export_;
  EXPECT_EQ(r.out.find("Alignment written to"), std::string::npos) << r.out;
}

struct Cas {
  std::string nom;
  std::function<void()> preparer;  // writes the inputs into the scratch folder
  std::vector<std::string> args;
  std::string ligneLog;
};

TEST(BadInput, EachRefusalIsToldOnceAndWritesNoExport) {
  const std::string en = sampleXml("en");
  // Cut in a sentence's text, and inside a tag.
  const std::size_t dansTexte = en.find("</s>", en.size() / 2) - 3;
  const std::size_t dansBalise = en.find("<s id=", en.size() / 2) + 4;
  const fs::path paramStore = binaryDir() / "param" / "param.default.dat";

  std::vector<Cas> cas = {
      {"empty file", [] { writeFile("a.en.txt", ""); writeFile("a.fr.txt", sample("fr")); },
       {"a.en.txt", "a.fr.txt"}, "Fichier vide ou illisible !"},
      {"NUL bytes in a txt input",
       [] {
         std::string t = sample("en");
         t.insert(t.size() / 2, std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20));
         writeFile("a.en.txt", t);
         writeFile("a.fr.txt", sample("fr"));
       },
       {"a.en.txt", "a.fr.txt"}, "Lecture impossible : le fichier a.en.txt contient 11 caracteres nuls"},
      {"NUL bytes in the second text, ISO-Latin-1",
       [] {
         writeFile("a.en.txt", sample("en"));
         writeFile("a.fr.txt", std::string(200, '\0') + "Un texte.\n");
       },
       {"a.en.txt", "a.fr.txt", "-encoding2", "ISO-Latin-1"}, "contient 200 caracteres nuls"},
      {"xml cut in a text",
       [&] {
         writeFile("a.en.xml", en.substr(0, dansTexte));
         writeFile("a.fr.xml", sampleXml("fr"));
       },
       {"a.en.xml", "a.fr.xml", "-format1", "xml", "-format2", "xml"},
       "Lecture impossible : le fichier a.en.xml est coupe avant sa fin (l'element <text> n'y est pas ferme)"},
      {"xml cut in a tag",
       [&] {
         writeFile("a.en.xml", sampleXml("en"));
         writeFile("a.fr.xml", en.substr(0, dansBalise));
       },
       {"a.en.xml", "a.fr.xml", "-format1", "xml", "-format2", "xml"},
       "le fichier a.fr.xml est coupe avant sa fin (il se termine dans une balise)"},
      {"garbage parameter store",
       [] {
         writeSample();
         std::string g;
         for (int i = 0; i < 4096; ++i) g.push_back(static_cast<char>((i * 7919 + 13) % 251));
         writeFile("p.dat", g);
       },
       {"a.en.txt", "a.fr.txt", "-paramfile", "p.dat"},
       "Un probleme est survenu lors de l'ouverture du fichier de parametres"},
      {"parameter store cut short",
       [&] {
         writeSample();
         const std::string p = readFile(paramStore);
         ASSERT_GT(p.size(), 16u);
         writeFile("p.dat", p.substr(0, p.size() / 2));
       },
       {"a.en.txt", "a.fr.txt", "-paramfile", "p.dat"},
       "Un probleme est survenu lors de l'ouverture du fichier de parametres"},
      {"anchor file naming segments that do not exist",
       [] {
         writeSample();
         writeFile("anc.cesalign",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cesAlign version=\"1.0\">\n<linkGrp targType=\"s\">\n"
                   "<link xtargets=\"s2;s2\"/>\n<link xtargets=\"s900;s901\"/>\n<link xtargets=\"nosuch;s5\"/>\n"
                   "</linkGrp>\n</cesAlign>\n");
       },
       {"a.en.txt", "a.fr.txt", "-anchor_points_file", "anc.cesalign", "-anchor_points_format", "ces"},
       "Operation annulee : le fichier de points d'ancrage anc.cesalign nomme 3 segments absents des textes."},
      {"export in a folder that does not exist", writeSample, {"a.en.txt", "a.fr.txt", "-export_file", "nowhere/x/out.cesalign"},
       "Impossible de creer le fichier d'export nowhere/x/out.cesalign"},
  };
  // cesAlign anchor files that cannot be imported: the anchors asked for are
  // not there, and an alignment without them is not the one asked.
  struct AncreCas {
    std::string nom, contenu, ligne;
  };
  const std::string entete = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cesAlign version=\"1.0\">\n<linkGrp targType=\"s\">\n";
  for (const AncreCas& c : std::vector<AncreCas>{
           {"a one-sided link", entete + "<link xtargets=\"s2;s2\"/>\n<link xtargets=\"s3\"/>\n</linkGrp>\n</cesAlign>\n",
            "Importation impossible : redefinissez les positions.\nLecture terminee. Echec de l'importation."},
           {"NUL characters", entete + "<link xtargets=\"s2;s2\"/>\n" + std::string(40, '\0') + "</linkGrp>\n</cesAlign>\n",
            "Lecture impossible : le fichier anc.en-fr.cesalign contient 40 caracteres nuls"},
           {"a file cut short", entete + "<link xtargets=\"s2;s2\"/>\n<link xtargets=\"s5;s5\"/>\n",
            "Lecture impossible : le fichier anc.en-fr.cesalign est coupe avant sa fin (l'element <cesalign> n'y est "
            "pas ferme).\nLecture terminee. Echec de l'importation."},
           {"a text that is no xml", "s2 ; s2\ns5 ; s5\n",
            "Operation annulee : le fichier de points d'ancrage anc.en-fr.cesalign ne donne aucun lien entre les deux "
            "textes."},
           {"an empty file", "",
            "Operation annulee : le fichier de points d'ancrage anc.en-fr.cesalign ne donne aucun lien entre les deux "
            "textes."},
       }) {
    cas.push_back({"anchor file with " + c.nom,
                   [=] {
                     writeSample();
                     writeFile("anc.en-fr.cesalign", c.contenu);
                   },
                   {"a.en.txt", "a.fr.txt", "-anchor_points_file", "anc.en-fr.cesalign", "-anchor_points_format", "ces"},
                   c.ligne});
  }
  // Annotated texts cut short: their segments read so far look whole.
  for (const std::string format : {"txs", "ces", "xip"}) {
    const std::string racine = format == "xip" ? "xipresult" : "text";
    const std::string fr = sampleIn(format, "fr");
    const std::size_t milieu = fr.find("</s>", fr.size() / 2);
    const std::size_t dansTexte = format == "xip" ? fr.find("</TOKEN>", fr.size() / 2) - 2 : milieu - 3;
    const std::size_t dansBalise = (format == "xip" ? fr.find("<TOKEN", fr.size() / 2) : milieu) + 3;
    const std::string f1 = "a.en." + format, f2 = "a.fr." + format;
    auto ecrire = [=](std::size_t coupe) {
      return [=] {
        writeFile(f1, sampleIn(format, "en"));
        writeFile(f2, fr.substr(0, coupe));
      };
    };
    cas.push_back({format + " cut in a text", ecrire(dansTexte), {f1, f2},
                   "Lecture impossible : le fichier " + f2 + " est coupe avant sa fin (l'element <" + racine +
                       "> n'y est pas ferme) ; texte refuse."});
    cas.push_back({format + " cut in a tag", ecrire(dansBalise), {f1, f2},
                   "Lecture impossible : le fichier " + f2 +
                       " est coupe avant sa fin (il se termine dans une balise) ; texte refuse."});
  }
  // An html element read whole that never closes would hold the rest of the page.
  for (const std::string element : {"script", "style", "ruby"}) {
    cas.push_back({"html with an unclosed " + element,
                   [=] {
                     writeFile("a.en.html", sampleHtml("en"));
                     std::string fr = sampleHtml("fr");
                     fr.insert(fr.find("<p>", fr.size() / 2), "<" + element + ">x = 1;\n");
                     writeFile("a.fr.html", fr);
                   },
                   {"a.en.html", "a.fr.html"},
                   "Lecture impossible : le fichier a.fr.html ne ferme jamais son element <" + element +
                       "> ; texte refuse."});
  }
  // Ids that a cesAlign link could not give back: a side is ids joined by
  // blanks, the two sides are cut at ";".
  struct IdCas {
    std::string nom, id, raison;
  };
  for (const IdCas& c : std::vector<IdCas>{
           {"a semicolon", "a;b", "contient un point-virgule"},
           {"a blank", "x y", "contient un blanc"},
           {"a no-break space", "x\xC2\xA0y", "contient un blanc"},
           {"a control character", "fr\x13" "5", "contient un caractere de controle"},
       }) {
    cas.push_back({"segment id with " + c.nom,
                   [=] {
                     writeFile("a.en.xml", sampleXml("en"));
                     std::string fr = sampleXml("fr");
                     fr.replace(fr.find("<s id=\"4\">"), 9, "<s id=\"" + c.id + "\">");
                     writeFile("a.fr.xml", fr);
                   },
                   {"a.en.xml", "a.fr.xml", "-id_attr", "id"},
                   "Lecture impossible : le fichier a.fr.xml : l'identifiant \"" +
                       (c.nom == "a control character" ? std::string("fr\\x135") : c.id) + "\" du segment 4 " +
                       c.raison + ", qu'un alignement cesAlign ne peut pas ecrire sans ambiguite ; texte refuse."});
  }
  cas.push_back({"segment id given twice",
                 [] {
                   std::string en = sampleXml("en");
                   en.replace(en.find("<s id=\"7\">"), 9, "<s id=\"3\">");
                   writeFile("a.en.xml", en);
                   writeFile("a.fr.xml", sampleXml("fr"));
                 },
                 {"a.en.xml", "a.fr.xml", "-id_attr", "id"},
                 "Lecture impossible : le fichier a.en.xml : l'identifiant \"3\" est celui de deux segments (3 et 7) "
                 "; texte refuse."});
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ScratchDir dir;
    c.preparer();
    std::vector<std::string> args = c.args;
    bool exportDonne = false;
    for (const std::string& a : args) exportDonne = exportDonne || a == "-export_file";
    if (!exportDonne) args.insert(args.end(), {"-export_file", "out.cesalign"});
    const Issue r = run(args);
    expectRefused(r, c.ligneLog, exportDonne ? fs::path("nowhere") : fs::path("out.cesalign"));
  }
}

// An anchor store left by a run on other, longer texts: its anchors lie
// beyond the ends of these.
TEST(BadInput, AnchorStoreOfOtherTextsIsRefused) {
  ScratchDir dir;
  std::string en, fr;
  for (int i = 0; i < 3; ++i) {
    en += sample("en") + "\n";
    fr += sample("fr") + "\n";
  }
  writeFile("long.en.txt", en);
  writeFile("long.fr.txt", fr);
  ASSERT_EQ(run({"long.en.txt", "long.fr.txt", "-export_file", "long.cesalign"}).status, 0);
  fs::path ancrage;
  for (const auto& e : fs::directory_iterator("temp"))
    if (e.path().filename().string().ends_with("_Ancrage.dat")) ancrage = e.path();
  ASSERT_FALSE(ancrage.empty());
  fs::copy_file(ancrage, "autres.dat");
  fs::remove_all("temp");

  writeSample();
  const Issue r = run({"a.en.txt", "a.fr.txt", "-anchor_points_file", "autres.dat", "-anchor_points_format", "dat",
                     "-export_file", "out.cesalign"});
  expectRefused(r, "Operation annulee : le fichier de points d'ancrage autres.dat nomme des segments absents des textes",
                "out.cesalign");
}

// A saved segment store whose checksum is right but whose id index leads
// from one segment's id to another segment: read as it is, the export
// would list that other segment twice and this one never.
TEST(BadInput, SavedStoreWhoseIndexLeadsToAnotherSegmentIsRefused) {
  ScratchDir dir;
  writeSample();
  ASSERT_EQ(run({"a.en.txt", "a.fr.txt", "-save_dat", "yes", "-export_file", "first.cesalign"}).status, 0);
  {
    store::StoreSystem sys;
    store::Store& s = sys.openInvalid("seg", "a.seg.en.dat", store::Place::in_file);
    store::Index& ids = s.openIndex("index2");
    const std::optional<store::Ref> s16 = ids.search("s16");
    const std::optional<store::Ref> s1 = ids.search("s1");
    ASSERT_TRUE(s16 && s1);
    ASSERT_TRUE(ids.erase("s16", *s16));
    ids.insert("s16", *s1);
    sys.close("seg");
  }
  const Issue r = run({"a.seg.en.dat", "a.fr.txt", "-format1", "dat", "-export_file", "out.cesalign"});
  expectRefused(r,
                "Operation annulee, le fichier .dat est endommage : a.seg.en.dat (l'index index2 mene de la cle "
                "\"s16\" a l'enregistrement de cle \"s1\").",
                "out.cesalign");
}

// Text whose bytes are not all valid in its encoding is read with each bad
// byte replaced, and one warning counts them.
TEST(BadInput, InvalidBytesAreReplacedAndCountedOnce) {
  ScratchDir dir;
  std::string en = sample("en");
  // A stray continuation byte, a lead byte without its continuation, an
  // overlong form (two bytes), an encoded surrogate (three) and a byte that
  // is never UTF-8: eight bad bytes in four sentences.
  std::size_t p = 0;
  for (const std::string& bad : {std::string("\x80"), std::string("\xC3"), std::string("\xC0\xAF"),
                                std::string("\xED\xA0\x80"), std::string("\xFF")}) {
    p = en.find(". ", p + 1);
    ASSERT_NE(p, std::string::npos);
    en.insert(p, "x" + bad + "y");
  }
  writeFile("a.en.txt", en);
  writeFile("a.fr.txt", sample("fr"));
  const Issue r = run({"a.en.txt", "a.fr.txt", "-export_file", "out.txt", "-export_format", "txt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_EQ(count(r.log, "invalides"), 1u) << r.log;
  EXPECT_NE(r.log.find("Attention : 8 octets invalides en UTF-8 dans le fichier a.en.txt remplaces par le caractere "
                       "de remplacement U+FFFD.\n"),
            std::string::npos)
      << r.log;
  // The export holds the replacements, and none of the bad bytes.
  const std::string out = readFile("out.txt");
  EXPECT_EQ(count(out, "x\xEF\xBF\xBDy"), 3u) << out;
  EXPECT_EQ(count(out, "x\xEF\xBF\xBD\xEF\xBF\xBDy"), 1u);
  EXPECT_EQ(count(out, "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy"), 1u);
  for (const char b : {'\x80', '\xC3', '\xC0', '\xED', '\xFF'})
    EXPECT_EQ(out.find(std::string("x") + b), std::string::npos) << static_cast<int>(static_cast<unsigned char>(b));

  // Every byte is a character in ISO-Latin-1: the same file has nothing to warn of.
  ScratchDir dir2;
  writeFile("a.en.txt", en);
  writeFile("a.fr.txt", sample("fr"));
  const Issue latin = run({"a.en.txt", "a.fr.txt", "-encoding1", "ISO-Latin-1", "-export_file", "out.cesalign"});
  EXPECT_EQ(latin.status, 0) << latin.out << latin.err;
  EXPECT_EQ(latin.log.find("invalides"), std::string::npos);
}

// A single line of 5 MB: one sentence that long is read whole and aligned.
TEST(BadInput, AFiveMegabyteLineIsRead) {
  ScratchDir dir;
  auto ligne = [](const std::string& mot) {
    std::string l;
    l.reserve(5'000'100);
    for (int i = 0; l.size() < 5'000'000; ++i) l += mot + std::to_string(i % 997) + ' ';
    return l + ".\n";
  };
  writeFile("a.en.txt", ligne("word") + sample("en"));
  writeFile("a.fr.txt", ligne("mot") + sample("fr"));
  const Issue r = run({"a.en.txt", "a.fr.txt", "-export_file", "out.txt", "-export_format", "txt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string out = readFile("out.txt");
  const std::size_t fin = out.find('\n');
  ASSERT_NE(fin, std::string::npos);
  EXPECT_GT(fin, 4'900'000u);  // the first sentence, whole on its line
  EXPECT_EQ(out.substr(0, 12), "word0 word1 ");
  EXPECT_NE(out.find("\nmot0 mot1 "), std::string::npos);
  EXPECT_NE(out.find("The lighthouse of Saint-Aubin"), std::string::npos);
}

}  // namespace
}  // namespace brivel::test
