/*
 * Supplies the language codes the program accepts and finds such a code inside a file name. The
 * list comes from the first line of a list file, parsed strictly as a bracketed list of quoted
 * codes, with a built-in list as fallback. Codes are lowercased when parsed, and the file name
 * lookup lowercases its candidate before comparing, so case does not matter.
 */
#include "config/langues.h"

#include <algorithm>
#include <fstream>

#include "config/journal.h"
#include "config/session.h"

namespace brivel {

const std::vector<std::string>& listeLanguesIntegree() {
  static const std::vector<std::string> liste = {
      "ar", "cs", "da", "de", "el", "en", "es", "et", "fa", "fi", "fr", "ga", "hu",
      "it", "ja", "lt", "lv", "mt", "nl", "pl", "pt", "ru", "sk", "sl", "sv", "zh"};
  return liste;
}

namespace {

// Changes ASCII letters only, whatever the locale; bytes of multibyte characters pass through
// untouched.
char minuscule(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string enMinuscules(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), minuscule);
  return r;
}

// Counts '\r' as blank because the list file is read in binary mode, where a CRLF line keeps its
// '\r'.
bool blanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Gives nullopt for a malformed line but an empty vector for "[]", so callers can tell the two
// apart. For example, ["fr", "EN"] yields fr and en.
std::optional<std::vector<std::string>> analyserListeLangues(std::string_view ligne) {
  if (ligne.substr(0, 3) == "\xEF\xBB\xBF") ligne.remove_prefix(3);
  std::size_t i = 0;
  auto sauterBlancs = [&] {
    while (i < ligne.size() && blanc(ligne[i])) ++i;
  };
  sauterBlancs();
  if (i >= ligne.size() || ligne[i] != '[') return std::nullopt;
  ++i;
  std::vector<std::string> codes;
  sauterBlancs();
  if (i < ligne.size() && ligne[i] == ']') {
    ++i;
  } else {
    for (;;) {
      sauterBlancs();
      if (i >= ligne.size() || ligne[i] != '"') return std::nullopt;
      std::size_t fin = ligne.find('"', i + 1);
      if (fin == std::string_view::npos) return std::nullopt;
      codes.push_back(enMinuscules(ligne.substr(i + 1, fin - i - 1)));
      i = fin + 1;
      sauterBlancs();
      if (i >= ligne.size()) return std::nullopt;
      if (ligne[i] == ']') {
        ++i;
        break;
      }
      if (ligne[i] != ',') return std::nullopt;
      // After a comma the loop demands another quote, so a trailing comma as in ["fr",] is
      // refused.
      ++i;
    }
  }
  sauterBlancs();
  // Text after the closing bracket makes the whole line malformed.
  if (i != ligne.size()) return std::nullopt;
  return codes;
}

namespace {

// The first line of the list file, or nullopt when it cannot be opened.
std::optional<std::string> premiereLigne(const std::string& fichier) {
  std::ifstream in(fichier, std::ios::binary);
  if (!in) return std::nullopt;
  std::string ligne;
  std::getline(in, ligne);
  return ligne;
}

}  // namespace

std::vector<std::string> lirelistelangues(EtatFondation& g) {
  // A list in the working folder wins; the one installed with the program
  // comes next, so that runs from any folder see the shipped list.
  std::vector<std::string> candidats = {std::string(fichierListeLangues)};
  if (std::string rep = lireChampSession(g, "RepertoireBrivel"); !rep.empty())
    candidats.push_back(rep + std::string(fichierListeLangues));
  for (const auto& fichier : candidats) {
    auto ligne = premiereLigne(fichier);
    if (!ligne) continue;
    if (auto codes = analyserListeLangues(*ligne)) return std::move(*codes);
    journal(g, "La liste des langues " + fichier +
                   " est mal formee (liste entre crochets de codes entre guillemets attendue) : "
                   "la liste par defaut est utilisee.");
    // Only a file that cannot be opened leads to the next candidate; a malformed one ends the
    // search at the built-in list.
    break;
  }
  return listeLanguesIntegree();
}

// The leftmost listed code wins and keeps the case it has in the name: "texte.FR.txt" gives "FR".
// Without a list the result is nullopt.
std::optional<std::string> filename_langue(const std::optional<std::vector<std::string>>& listelangues,
                                           std::string_view nom) {
  // Folders are cut off first, so that a dotted folder name cannot supply the code.
  if (auto sep = nom.find_last_of("/\\"); sep != std::string_view::npos) nom.remove_prefix(sep + 1);
  const std::vector<std::string>* liste = listelangues ? &*listelangues : nullptr;
  for (;;) {
    std::size_t p = nom.find('.');
    if (p == std::string_view::npos) return std::nullopt;
    // Two characters between this dot and the next, and something after.
    if (p + 4 < nom.size() && nom[p + 3] == '.') {
      std::string_view code = nom.substr(p + 1, 2);
      if (liste && std::find(liste->begin(), liste->end(), enMinuscules(code)) != liste->end())
        return std::string(code);
    }
    // Drops text only through this dot, so the next dot can still open a code: "a.b.fr.txt"
    // becomes "b.fr.txt", which matches.
    nom.remove_prefix(p + 1);
  }
}

}  // namespace brivel
