/*
 * Turns raw markup into text and attribute values for the readers, and keeps what is needed to
 * tell a whole document from a cut one. Text pieces gather in etat.text through cumulerTexte and
 * leave it through prendreTexte, still encoded, so decoderEntites comes after. Attribute lookups
 * walk the raw text of one tag from its start, stepping over whole values. RacineDocument is fed
 * tag by tag and counts how deep the document element is open. A refusal is logged and then
 * remembered in etat.tampon->illisible.
 */
#include "readers/balisage.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "foundation/entitytable.h"
#include "foundation/log.h"
#include "foundation/tools.h"
#include "foundation/unicode.h"
#include "readers/lecture.h"

namespace brivel {

namespace {

// Carriage return is not counted here: the attribute scanners test for it on their own, and in
// text it stays as an ordinary character.
bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The piece without the blanks round it (those trim takes off), as a view.
std::string_view sansBlancsAutour(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n && blanc(s[i])) ++i;
  while (n > i && blanc(s[n - 1])) --n;
  return s.substr(i, n - i);
}

// Appends c in one to four bytes by its size: 0xE9 is under 0x800, so it gives 0xC3 (0xC0 | 3) and
// 0xA9 (0x80 | 0x29). There is no range check here, so the caller must already have excluded
// surrogates and values above 0x10FFFF.
void ajouterUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A hexadecimal reference "&#xH;" decoded; nothing when it is not one or
// names no character.
std::optional<std::string> hexadecimale(std::string_view e) {
  // Five characters is the shortest form with a digit, as in "&#x9;"; the test also keeps e[1] and
  // e[2] within bounds.
  if (e.size() < 5 || e[1] != '#' || (e[2] != 'x' && e[2] != 'X')) return std::nullopt;
  std::uint32_t c = 0;
  for (std::size_t i = 3; i + 1 < e.size(); ++i) {
    const char h = maj_minuscule(e[i]);
    std::uint32_t v;
    if (h >= '0' && h <= '9') v = static_cast<std::uint32_t>(h - '0');
    else if (h >= 'a' && h <= 'f') v = static_cast<std::uint32_t>(h - 'a' + 10);
    else return std::nullopt;
    c = c * 16 + v;
    // Tested after each digit, so c * 16 cannot overflow 32 bits however many digits follow.
    if (c > 0x10FFFF) return std::nullopt;
  }
  if (c >= 0xD800 && c <= 0xDFFF) return std::nullopt;
  std::string out;
  // Zero gives an engaged but empty result: the reference vanishes from the text and the entity
  // table is not asked.
  if (c != 0) ajouterUtf8(out, c);
  return out;
}

// Compares the whole reference, "&" and ";" included, with case. The views returned point at
// string literals, so they outlive the call.
std::optional<std::string_view> predefinie(std::string_view e) {
  if (e == "&amp;") return "&";
  if (e == "&lt;") return "<";
  if (e == "&gt;") return ">";
  if (e == "&quot;") return "\"";
  if (e == "&apos;") return "'";
  return std::nullopt;
}


bool estBlanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An attribute name runs up to a blank, "=", "/" or ">".
bool finDeNom(char c) { return estBlanc(c) || c == '=' || c == '/' || c == '>'; }

}  // namespace

// Decodes in a single pass and does not read its output again: "&amp;lt;" becomes "&lt;", not "<".
// The predefined names are tried first, then hexadecimal references, and the table gets what
// remains.
std::string decoderEntites(const EtatFondation& g, std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  const EntityTable* table = g.treedbentities ? &*g.treedbentities : nullptr;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    // Stopping at "&" as well as ";" keeps a bare ampersand from swallowing the next reference: in
    // "a & b &lt; c" the first "&" is copied alone and "&lt;" is still decoded.
    const std::size_t fin = text.find_first_of("&;", amp + 1);
    if (fin == std::string_view::npos || text[fin] == '&') {
      out += '&';
      i = amp + 1;
      continue;
    }
    const std::string_view e = text.substr(amp, fin - amp + 1);
    if (auto p = predefinie(e)) out.append(*p);
    else if (auto h = hexadecimale(e)) out.append(*h);
    else out.append(entity2utf8(table, e));
    i = fin + 1;
  }
  return out;
}

std::optional<std::string> valeurAttribut(std::string_view a, std::string_view nom) {
  if (std::optional<std::string_view> v = valeurAttributVue(a, nom)) return std::string(*v);
  return std::nullopt;
}

// The view returned points into a and is valid only as long as that text. An empty nom accepts the
// first value found. Values are stepped over whole, so in title="id=3" id="7" a search for "id"
// gives 7.
std::optional<std::string_view> valeurAttributVue(std::string_view a, std::string_view nom) {
  std::size_t i = 0;
  for (;;) {
    while (i < a.size() && (blanc(a[i]) || a[i] == '\r' || a[i] == '/')) ++i;
    if (i >= a.size()) return std::nullopt;
    const std::size_t debut = i;
    while (i < a.size() && !blanc(a[i]) && a[i] != '\r' && a[i] != '=' && a[i] != '/') ++i;
    const std::string_view n = a.substr(debut, i - debut);
    std::size_t j = i;
    while (j < a.size() && (blanc(a[j]) || a[j] == '\r')) ++j;
    if (j >= a.size() || a[j] != '=') {
      // A word without value: no attribute to give, go on after it.
      if (i == debut) ++i;
      continue;
    }
    ++j;
    while (j < a.size() && (blanc(a[j]) || a[j] == '\r')) ++j;
    std::string_view valeur;
    if (j < a.size() && (a[j] == '"' || a[j] == '\'')) {
      const std::size_t q = a.find(a[j], j + 1);
      // Without its closing quote the value has no known end, so the search gives up instead of
      // guessing.
      if (q == std::string_view::npos) return std::nullopt;
      valeur = a.substr(j + 1, q - j - 1);
      i = q + 1;
    } else {
      // An unquoted value runs to the next blank.
      std::size_t k = j;
      while (k < a.size() && !blanc(a[k]) && a[k] != '\r') ++k;
      valeur = a.substr(j, k - j);
      i = k;
    }
    if (nom.empty() || egalSansCasse(n, nom)) return valeur;
  }
}

// Attributes come out in source order, repeated names included, with their values not yet decoded.
std::vector<std::pair<std::string, std::string>> listeAttributs(std::string_view a) {
  std::vector<std::pair<std::string, std::string>> out;
  auto espace = [](char c) { return blanc(c) || c == '\r'; };
  std::size_t i = 0;
  for (;;) {
    while (i < a.size() && (espace(a[i]) || a[i] == '/')) ++i;
    if (i >= a.size()) return out;
    const std::size_t debut = i;
    while (i < a.size() && !espace(a[i]) && a[i] != '=' && a[i] != '/') ++i;
    // Only "=" can stop the name scan at once. Its value is skipped whole, quotes included, or in
    // ="x y" n="1" the y would be read as a name.
    if (i == debut) {
      // A value that no name precedes is passed over.
      ++i;
      while (i < a.size() && espace(a[i])) ++i;
      if (i < a.size() && (a[i] == '"' || a[i] == '\'')) {
        const std::size_t q = a.find(a[i], i + 1);
        if (q == std::string_view::npos) return out;
        i = q + 1;
      } else {
        while (i < a.size() && !espace(a[i])) ++i;
      }
      continue;
    }
    std::string nom(a.substr(debut, i - debut));
    std::size_t j = i;
    while (j < a.size() && espace(a[j])) ++j;
    if (j >= a.size() || a[j] != '=') {
      out.emplace_back(std::move(nom), "true");
      continue;
    }
    for (char& c : nom) c = maj_minuscule(c);
    ++j;
    while (j < a.size() && espace(a[j])) ++j;
    if (j < a.size() && (a[j] == '"' || a[j] == '\'')) {
      const std::size_t q = a.find(a[j], j + 1);
      // An unclosed quote ends the list; the attributes gathered before it are still returned.
      if (q == std::string_view::npos) return out;
      out.emplace_back(std::move(nom), std::string(a.substr(j + 1, q - j - 1)));
      i = q + 1;
    } else {
      std::size_t k = j;
      while (k < a.size() && !espace(a[k])) ++k;
      std::string_view v = a.substr(j, k - j);
      // The "/" of an empty element is not part of an unquoted value.
      if (k == a.size() && !v.empty() && v.back() == '/') v.remove_suffix(1);
      out.emplace_back(std::move(nom), std::string(v));
      i = k;
    }
  }
}

// Looks for "&nbsp;" in its encoded form, so it is meant for text not yet decoded. Empty text
// counts as blank.
bool blank(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size()) {
    if (t.substr(i, 6) == "&nbsp;") i += 6;
    else if (blanc(t[i])) ++i;
    else return false;
  }
  return true;
}

// Reduces the blanks at the edges of each piece to one and leaves those inside it alone. " le "
// then "chat\n" gives " le chat ", while "ab" then "cd" gives "abcd", so a word split by an inline
// element is joined again.
void cumulerTexte(EtatEntree& etat, std::string_view piece) {
  if (piece.empty()) return;
  const std::string_view t = sansBlancsAutour(piece);
  if (!etat.text) {
    // Blanks alone do not start a text: etat.text stays unset until a piece has something else in
    // it.
    if (t.empty()) return;
    // White space before the text is kept as one blank, for the tokens made
    // of text between token elements (prendreTexte drops it otherwise).
    std::string& s = etat.text.emplace();
    s.reserve(t.size() + 2);
    if (blanc(piece.front())) s += ' ';
    s += t;
  } else {
    std::string& s = *etat.text;
    if (!t.empty() && blanc(piece.front()) && !s.empty() && s.back() != ' ') s += ' ';
    if (t.empty()) {
      if (!s.empty() && s.back() != ' ') s += ' ';
      return;
    }
    s += t;
  }
  // t was not empty on either path that leads here, so the text has a last character to look at.
  if (blanc(piece.back()) && etat.text->back() != ' ') *etat.text += ' ';
}

// Removing one blank at each end is enough, as cumulerTexte leaves no more than one there. With
// blancDevant the leading one stays, so the caller can tell that the text was set apart from what
// preceded it.
std::string prendreTexte(EtatEntree& etat, bool blancDevant) {
  std::string t = retracttext(etat);
  if (!t.empty() && t.back() == ' ') t.pop_back();
  if (!blancDevant && !t.empty() && t.front() == ' ') t.erase(0, 1);
  return t;
}

// --- cesAlign attributes -----------------------------------------------------------------

std::string decoderReferences(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] != '&') {
      out += t[i++];
      continue;
    }
    const std::size_t fin = t.find(';', i + 1);
    // With no ";" left, no later reference can be complete either, so the rest is copied as it
    // stands.
    if (fin == std::string_view::npos) {
      out.append(t.substr(i));
      break;
    }
    const std::string_view nom = t.substr(i + 1, fin - i - 1);
    std::optional<char32_t> code;
    if (nom == "amp") code = U'&';
    else if (nom == "lt") code = U'<';
    else if (nom == "gt") code = U'>';
    else if (nom == "quot") code = U'"';
    else if (nom == "apos") code = U'\'';
    else if (nom == "nbsp") code = U'\u00A0';  // decoded here, or its ";" would cut the targets
    else if (nom.size() >= 2 && nom[0] == '#') {
      const bool hexa = nom[1] == 'x' || nom[1] == 'X';
      const std::string_view chiffres = nom.substr(hexa ? 2 : 1);
      std::uint32_t v = 0;
      auto [p, ec] = std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), v, hexa ? 16 : 10);
      // The digits must be read to the last one: "#12a" stops at "a" and is refused, as are an
      // overflow, zero and surrogates.
      if (!chiffres.empty() && ec == std::errc() && p == chiffres.data() + chiffres.size() && v != 0 &&
          v <= kMaxCodePoint && !(v >= 0xD800 && v <= 0xDFFF))
        code = static_cast<char32_t>(v);
    }
    // Only the "&" is copied and the scan resumes just after it, so in "&x&lt;" the name "x&lt" is
    // unknown but "&lt;" is still decoded on the way.
    if (!code) {
      out += '&';
      ++i;
      continue;
    }
    appendUTF8(out, *code);
    i = fin + 1;
  }
  return out;
}

// More lenient than valeurAttributVue: a value with an unclosed quote runs to the end of the text.
// An absent attribute and an empty one both give "".
std::string valeurAttributCes(std::string_view a, std::string_view nom) {
  std::size_t i = 0;
  while (i < a.size()) {
    while (i < a.size() && (estBlanc(a[i]) || a[i] == '/')) ++i;
    const std::size_t debut = i;
    while (i < a.size() && !finDeNom(a[i])) ++i;
    const std::string_view trouve = a.substr(debut, i - debut);
    // Also reached at the end of a, where stepping past it ends the outer loop.
    if (trouve.empty()) {
      ++i;  // a stray "=" or ">"
      continue;
    }
    std::size_t j = i;
    while (j < a.size() && estBlanc(a[j])) ++j;
    if (j >= a.size() || a[j] != '=') continue;  // a name without value
    ++j;
    while (j < a.size() && estBlanc(a[j])) ++j;
    std::string_view valeur;
    if (j < a.size() && (a[j] == '"' || a[j] == '\'')) {
      const std::size_t ferme = a.find(a[j], j + 1);
      if (ferme == std::string_view::npos) {
        valeur = a.substr(j + 1);
        i = a.size();
      } else {
        valeur = a.substr(j + 1, ferme - j - 1);
        i = ferme + 1;
      }
    } else {
      std::size_t k = j;
      while (k < a.size() && !estBlanc(a[k]) && a[k] != '>') ++k;
      valeur = a.substr(j, k - j);
      i = k;
    }
    if (egalSansCasse(trouve, nom)) return decoderReferences(valeur);
  }
  return {};
}

// The first opening tag names the document element, and from then on only tags of that name count.
// For a, a, /a, /a the depth goes 1, 2, 1, 0. Nested elements of the same name must be counted, or
// the first /a would seem to close the document.
void RacineDocument::suivre(std::string_view element, bool vide) {
  const bool fermante = !element.empty() && element.front() == '/';
  if (nom.empty()) {
    if (fermante || element.empty()) return;
    nom = std::string(element);
    profondeur = vide ? 0 : 1;
    return;
  }
  // Once back at zero the depth stays there, so tags after the document element do not open it
  // again.
  if (profondeur == 0 || vide) return;
  if (element == nom) ++profondeur;
  else if (fermante && element.substr(1) == nom) --profondeur;
}

void RacineDocument::suivreContenu(std::string_view contenu) {
  if (contenu.empty() || contenu[0] == '?' || contenu[0] == '!') return;
  suivre(contenu_eltattributs(contenu).element, contenu.back() == '/');
}

// For a caller that has already split off the element name; contenu then serves only to pass over
// declarations and to spot the final "/".
void RacineDocument::suivreContenu(std::string_view contenu, std::string_view element) {
  if (contenu.empty() || contenu[0] == '?' || contenu[0] == '!') return;
  suivre(element, contenu.back() == '/');
}

void refuserTexte(EtatFondation& g, EtatLecture& etat, std::string_view pourquoi) {
  // One reason per file is enough: the first.
  if ((etat.tampon && etat.tampon->illisible) || etat.idrefuse) return;
  writeLog(g, "Lecture impossible : le fichier " + etat.fichier.value_or("") + " " + std::string(pourquoi) +
                  " ; texte refuse.");
  // This flag is what silences later refusals; without a tampon the refusal is only logged.
  if (etat.tampon) etat.tampon->illisible = true;
}

void refuserCoupe(EtatFondation& g, EtatLecture& etat, std::string_view pourquoi) {
  refuserTexte(g, etat, "est coupe avant sa fin (" + std::string(pourquoi) + ")");
}

}  // namespace brivel
