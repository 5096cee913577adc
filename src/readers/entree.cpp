#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/listes.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/tools.h"
#include "foundation/unicode.h"
#include "readers/lecture.h"

namespace brivel {

namespace {

// Creates the buffer on first use; the functions below dereference `etat.tampon` directly because
// they call readnchar first.
TamponLecture& tamponDe(EtatLecture& etat) {
  if (!etat.tampon) etat.tampon.emplace();
  return *etat.tampon;
}

char minuscule(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char maj(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Position of the first occurrence of delim in texte from pos, ASCII letters
// compared without regard to case; npos when there is none. The next place
// of each case of the first byte is remembered, so the scan stays linear.
std::size_t chercheSansCasse(std::string_view texte, std::size_t pos, std::string_view delim) {
  if (delim.size() > texte.size()) return std::string_view::npos;
  // One byte that is no letter (the "<" and ">" of markup): a plain search.
  if (delim.size() == 1 && minuscule(delim[0]) == maj(delim[0])) return texte.find(delim[0], pos);
  const char d0 = minuscule(delim[0]);
  const char d0maj = (d0 >= 'a' && d0 <= 'z') ? static_cast<char>(d0 - 32) : d0;
  const std::size_t dernier = texte.size() - delim.size();
  const char* base = texte.data();
  constexpr std::size_t aucun = std::string_view::npos;
  auto prochain = [&](char c, std::size_t depuis) -> std::size_t {
    if (depuis > dernier) return aucun;
    const void* p = std::memchr(base + depuis, c, dernier - depuis + 1);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - base) : aucun;
  };
  std::size_t bas = prochain(d0, pos);
  std::size_t haut = d0maj != d0 ? prochain(d0maj, pos) : aucun;
  for (;;) {
    const std::size_t p = std::min(bas, haut);
    if (p == aucun) return aucun;
    std::size_t k = 1;
    while (k < delim.size() && minuscule(texte[p + k]) == minuscule(delim[k])) ++k;
    if (k == delim.size()) return p;
    if (p == bas) bas = prochain(d0, p + 1);
    else haut = prochain(d0maj, p + 1);
  }
}

// The text already read of a long input is given back to the system as the
// reading goes on, some megabytes at a time: a reading then holds about what
// is left of its input rather than all of it, which counts when both texts
// are read at once. Only what lies before the current place goes, and the
// views handed out before it are used up by then.
constexpr std::size_t kPasRendu = std::size_t{4} << 20;

void rendreLu(TamponLecture& t) {
  if (t.pos - t.rendu < kPasRendu || t.pos > t.texte.size()) return;
  platform::releasePages(t.texte.data() + t.rendu, t.pos - t.rendu);
  t.rendu = t.pos;
}

}  // namespace

namespace {

// Every CR dropped, a final line end added to a text that lacks one.
void normaliserFins(std::string& texte) {
  if (texte.find('\r') != std::string::npos) std::erase(texte, '\r');
  if (!texte.empty() && texte.back() != '\n') texte.push_back('\n');
}

}  // namespace

std::optional<std::string_view> codageDeMarque(std::string_view octets) {
  if (octets.starts_with("\xEF\xBB\xBF")) return kUTF8;
  if (utf16ByteOrder(octets)) return kUTF16;
  return std::nullopt;
}

// Unlike readnchar, ignores the counts of NULs and invalid units and logs nothing.
std::optional<std::string> decoderEntree(std::string_view codage, std::string_view octets) {
  std::optional<TexteDecode> d = decoderTexte(codage, octets);
  if (!d) return std::nullopt;
  normaliserFins(d->texte);
  return std::move(d->texte);
}

bool readnchar(EtatFondation& g, EtatLecture& etat, std::size_t need) {
  TamponLecture& t = tamponDe(etat);
  if (t.taille() >= need || t.complet) return true;
  t.complet = true;
  std::string octets = g.io.readRest();
  const std::string fichier = etat.fichier.value_or("");
  std::string codage = etat.codage.value_or("");
  if (codage == kCodageParMarque) {
    const std::optional<std::string_view> marque = codageDeMarque(octets);
    codage = marque.value_or(kUTF8);
    if (marque)
      writeLog(g, "Le fichier " + fichier + " commence par la marque d'ordre des octets de " + codage +
                      " : il est lu en " + codage + ".");
  }
  std::optional<TexteDecode> d = decoderTexteCede(codage, std::move(octets));
  if (!d) {
    writeLog(g, "Lecture impossible : encodage inconnu \"" + codage + "\"");
    return false;
  }
  if (d->nuls > 0) {
    // Text never holds NUL: the file is binary, or not in the encoding said.
    writeLog(g, "Lecture impossible : le fichier " + fichier + " contient " + std::to_string(d->nuls) +
                    " caracteres nuls (fichier binaire ou encodage autre que " + codage + ").");
    t.illisible = true;
    return false;
  }
  if (d->invalides > 0)
    writeLog(g, "Attention : " + std::to_string(d->invalides) + (codage == kUTF16 ? " unites" : " octets") +
                    " invalides en " + codage +
                    " dans le fichier " + fichier + " remplaces par le caractere de remplacement U+FFFD.");
  octets = std::string();  // the raw bytes go before the text is copied on
  normaliserFins(d->texte);
  if (t.pos == t.texte.size()) {
    t.texte = std::move(d->texte);
    t.pos = 0;
    t.rendu = 0;
  } else {
    t.texte.append(d->texte);
  }
  return true;
}

std::optional<std::string_view> voirnchar(EtatFondation& g, EtatLecture& etat, std::size_t n) {
  if (!readnchar(g, etat, n)) return std::nullopt;
  const TamponLecture& t = *etat.tampon;
  if (t.taille() < n) return std::nullopt;
  return t.reste().substr(0, n);
}

bool lirenchar(EtatFondation& g, EtatLecture& etat, std::size_t n) {
  if (!readnchar(g, etat, n)) return false;
  TamponLecture& t = *etat.tampon;
  if (t.taille() < n) return false;
  t.pos += n;
  return true;
}

std::optional<std::string_view> lirejusquaVue(EtatFondation& g, EtatLecture& etat, std::string_view delim) {
  etat.lu.reset();
  if (delim.empty()) return std::string_view();
  // The delimiter may lie anywhere ahead: the whole input is needed (and
  // once read, is at hand for every later call).
  if ((!etat.tampon || !etat.tampon->complet) && !readnchar(g, etat, SIZE_MAX)) return std::nullopt;
  TamponLecture& t = *etat.tampon;
  rendreLu(t);
  std::size_t p = chercheSansCasse(t.texte, t.pos, delim);
  if (p == std::string_view::npos) {
    etat.lu = std::string(t.reste());
    t.pos = t.texte.size();
    return std::nullopt;
  }
  const std::string_view texte = std::string_view(t.texte).substr(t.pos, p - t.pos);
  t.pos = p + delim.size();
  return texte;
}

std::optional<std::string> lirejusqua(EtatFondation& g, EtatLecture& etat, std::string_view delim) {
  std::optional<std::string_view> v = lirejusquaVue(g, etat, delim);
  if (!v) return std::nullopt;
  return std::string(*v);
}

// An input that could not be decoded counts as ended.
bool finentree(EtatFondation& g, EtatLecture& etat) {
  if (!readnchar(g, etat, 1)) return true;
  return etat.tampon->taille() == 0;
}

// On "ab<i>cd", the first search returns "ab" and leaves `pos` at 3, the second returns "i" and
// leaves it at 5. If ">" is missing, `lu` holds what followed "<".
std::optional<UniteBalise> lirebaliseoutexte(EtatFondation& g, EtatLecture& etat) {
  std::optional<std::string> texte = lirejusqua(g, etat, "<");
  if (!texte) return std::nullopt;
  std::optional<std::string> contenu = lirejusqua(g, etat, ">");
  if (!contenu) return std::nullopt;
  EltAttributs ea = contenu_eltattributs(*contenu);
  return UniteBalise{std::move(*texte), std::move(ea.element), std::move(ea.attributs)};
}

void traitertexte(EtatEntree& etat, std::string_view texte) {
  std::string t = trim(texte);
  if (!t.empty()) etat.text = std::move(t);
}

void traitertextecumul(EtatEntree& etat, std::string_view texte) {
  std::string t = trim(texte);
  // Tested before retracttext, so a blank piece leaves the pending text alone. No space is put
  // between the joined parts.
  if (t.empty()) return;
  etat.text = retracttext(etat) + t;
}

std::string chomp(std::string_view s) {
  if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  return std::string(s);
}

// Never clears the mark: an unlisted element leaves an earlier one standing.
void assertmarquepreal(EtatEntree& etat, std::string_view element) {
  if (etat.listeeltpreal && membreLC(element, *etat.listeeltpreal)) etat.marquepreal = true;
}

}  // namespace brivel
