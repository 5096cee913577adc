/*
 * Loads the segmentation parameters of a text and answers the byte and word tests made on them.
 * lireparamsegmentation forms two paths from the session folder, openfileparamsegment picks one
 * and lireFichierParamSegmentation parses it; only a complete parse is stored in etat, any other
 * outcome being logged and replaced by the built-in values. The ParamSegmentation constructor
 * derives byte tables and sorted copies from its lists once, and no setter changes a list
 * afterwards, so lookups and lists stay in step.
 */
#include "document/segmentation.h"

#include <algorithm>
#include <fstream>

#include "document/etat_entree.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/tools.h"

namespace brivel {

namespace {

// Sorting comes first because std::unique removes only equal neighbours, and because contient
// searches by halves and needs this order.
std::vector<std::string> trie(const listechaine& l) {
  std::vector<std::string> v(l.begin(), l.end());
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// The list must come from trie(). Comparing as views keeps the same byte order as the sort and
// builds no string for a lookup.
bool contient(const std::vector<std::string>& trie, std::string_view s) {
  auto it = std::lower_bound(trie.begin(), trie.end(), s,
                             [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
  return it != trie.end() && *it == s;
}

constexpr std::string_view kMessageIntrouvable =
    "Attention le fichier : param/segmentation.default.txt n'a pas ete trouve.";
constexpr std::string_view kMessageIllisible =
    "Parametres de segmentation illisibles : les parametres par defaut seront utilises.";

}  // namespace

ParamSegmentation::ParamSegmentation(std::string separepara, listechaine listeseparateurs,
                                     listechaine listeabreviations, listechaine listeespacements,
                                     listechaine listeseparateursnum)
    : separepara_(std::move(separepara)),
      listeseparateurs_(std::move(listeseparateurs)),
      listeabreviations_(std::move(listeabreviations)),
      listeespacements_(std::move(listeespacements)),
      listeseparateursnum_(std::move(listeseparateursnum)) {
  // Only one-byte items can match a byte; longer items are kept in the lists
  // but never match here.
  for (const std::string& s : listeespacements_)
    if (s.size() == 1) espacement_[static_cast<unsigned char>(s[0])] = true;
  for (const std::string& s : listeseparateursnum_)
    if (s.size() == 1) separateurnum_[static_cast<unsigned char>(s[0])] = true;
  // The loops read the members, since the parameters have been moved from by now. A separator such
  // as the three-byte UTF-8 ellipsis sets only multioctet_ and is found through the sorted copy;
  // an empty item sets nothing.
  for (const std::string& s : listeseparateurs_) {
    if (s.size() == 1) separateur1_[static_cast<unsigned char>(s[0])] = true;
    if (s.size() > 1) multioctet_ = true;
  }
  separateursTries_ = trie(listeseparateurs_);
  abreviationsTriees_ = trie(listeabreviations_);
}

// Built on the first call and shared from then on; assertParamSegParDefaut copies it.
// Abbreviations are listed without their dot, and case counts, hence both "cf" and "Cf".
const ParamSegmentation& ParamSegmentation::parDefaut() {
  static const ParamSegmentation p("\n", {".", ";", ":", "?", "!"},
                                   {"M", "MM", "etc", "cf", "Cf", "p", "pp", "ex", "al", "MR", "MRS", "eg"},
                                   {"\t", " ", "\n"}, {".", ",", "-", "/"});
  return p;
}

bool ParamSegmentation::separateur(std::string_view s) const {
  if (s.size() == 1) return separateur1_[static_cast<unsigned char>(s[0])];
  return contient(separateursTries_, s);
}

bool ParamSegmentation::abreviation(std::string_view mot) const { return contient(abreviationsTriees_, mot); }

// The file's list is cut at blanks, so a blank can only be written as an escape: the items \t \s
// \n give a tab, a blank and a newline. The whole item must match; "a\n" is kept as written.
listechaine listecarechap_listecar(const listechaine& items) {
  listechaine out;
  out.reserve(items.size());
  for (const std::string& s : items) {
    if (s == "\\n")
      out.emplace_back("\n");
    else if (s == "\\t")
      out.emplace_back("\t");
    else if (s == "\\s")
      out.emplace_back(" ");
    else
      out.push_back(s);
  }
  return out;
}

std::unique_ptr<std::istream> openfileparamsegment(EtatFondation& g, const std::string& fichierLangue,
                                                   const std::string& fichierDefaut) {
  for (const std::string* f : {&fichierLangue, &fichierDefaut}) {
    if (platform::fileExists(*f)) {
      // Binary mode leaves any CR in place on all platforms, and the line reader of
      // lireFichierParamSegmentation takes it off.
      auto in = std::make_unique<std::ifstream>(*f, std::ios::binary);
      // A file that exists but cannot be read is a defective parameter file,
      // not a missing one: the caller falls back without the warning.
      return in;
    }
  }
  writeLog(g, kMessageIntrouvable);
  return nullptr;
}

// The file is five pairs of lines, a comment then "key=value", with the keys in the order of
// kCles. The comment line is read but not checked, and whatever follows the tenth line is ignored.
std::optional<ParamSegmentation> lireFichierParamSegmentation(EtatFondation& g, std::istream& in) {
  static constexpr std::string_view kCles[] = {"separePara", "listeSeparateurs", "listeAbreviations",
                                               "listeEspacements", "listeSeparateursNum"};
  std::string valeurs[5];
  std::string ligne;
  auto lireLigne = [&]() -> bool {
    if (!in || !std::getline(in, ligne)) return false;
    // eof is set when the last line has no LF; a CR there is not part of a line end and stays in
    // the value.
    if (!ligne.empty() && ligne.back() == '\r' && !in.eof()) ligne.pop_back();  // CR LF line end
    return true;
  };
  listechaine separateurs;
  for (int i = 0; i < 5; ++i) {
    if (!lireLigne()) return std::nullopt;  // comment line
    if (!lireLigne()) return std::nullopt;  // key line
    // A second "=" in the line makes three pieces and refuses the whole file, so "=" cannot be
    // listed as a value. The key must match exactly, without blanks around it.
    listechaine pieces = split(ligne, '=');
    if (pieces.size() != 2 || pieces[0] != kCles[i]) return std::nullopt;
    valeurs[i] = std::move(pieces[1]);
    if (i == 1) {
      separateurs = split(valeurs[1], ' ');
      std::string l = "listeSeparateurs:";
      for (const std::string& s : separateurs) l += s;
      writeLog(g, l);  // flushed line by line
    }
  }
  std::string separepara = std::move(valeurs[0]);
  // Only the first two "\n" are escapes; a third stays as written.
  separepara = replaceString(replaceString(separepara, "\\n", "\n"), "\\n", "\n");
  // Only the spacing list goes through the escape translation; in the other lists a written \n
  // stays a backslash and an n.
  return ParamSegmentation(std::move(separepara), std::move(separateurs), split(valeurs[2], ' '),
                           listecarechap_listecar(split(valeurs[3], ' ')),
                           split(valeurs[4], ' '));
}

// The suffix ".en" leads to param/segmentation.en.txt. The default file stands in for a missing
// language file only: one that exists but does not parse leads straight to the built-in values.
// With neither file present, both messages are logged.
void lireparamsegmentation(EtatEntree& etat, EtatFondation& g, std::string_view suffixe) {
  std::optional<ParamSegmentation> lus;
  if (const std::string* repertoire = g.session.find("RepertoireBrivel")) {
    const std::string dossier = *repertoire + "param/";
    const std::string fichierLangue = dossier + "segmentation" + std::string(suffixe) + ".txt";
    const std::string fichierDefaut = dossier + "segmentation.default.txt";
    if (auto in = openfileparamsegment(g, fichierLangue, fichierDefaut)) lus = lireFichierParamSegmentation(g, *in);
  }
  if (lus) {
    etat.paramsegmentation = std::move(*lus);
    return;
  }
  writeLog(g, kMessageIllisible);
  assertParamSegParDefaut(etat);
}

void assertParamSegParDefaut(EtatEntree& etat) { etat.paramsegmentation = ParamSegmentation::parDefaut(); }

// Removes whichever parameters are set, those read from a file included.
void retractParamSegParDefau(EtatEntree& etat) { etat.paramsegmentation.reset(); }

}  // namespace brivel
