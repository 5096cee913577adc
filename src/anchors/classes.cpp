// The classes of transfuges: which forms of text 1 may mark corresponding
// segments at the current stage of the extraction.

#include "anchors/ancrages.h"
#include "foundation/unicode.h"

namespace brivel {

namespace {

// Upper-case letters of the scripts a European bitext is written in. Most
// blocks pair each capital with its small letter at the next code point.
bool estMajuscule(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  if (c >= 0xC0 && c <= 0xDE) return c != 0xD7;  // Latin-1, without ×
  if (c >= 0x100 && c <= 0x137) return c % 2 == 0;
  if (c >= 0x139 && c <= 0x148) return c % 2 == 1;
  if (c >= 0x14A && c <= 0x177) return c % 2 == 0;
  if (c == 0x178) return true;  // Ÿ
  if (c >= 0x179 && c <= 0x17E) return c % 2 == 1;
  if (c >= 0x200 && c <= 0x233) return c % 2 == 0;  // Latin Extended-B: Ș, Ț...
  // Greek: the accented capitals, then Α..Ω (0x3A2 is unassigned).
  if (c == 0x386 || (c >= 0x388 && c <= 0x38A) || c == 0x38C || c == 0x38E || c == 0x38F) return true;
  if (c >= 0x391 && c <= 0x3AB) return c != 0x3A2;
  // Cyrillic.
  if (c >= 0x400 && c <= 0x42F) return true;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return c % 2 == 0;
  if (c == 0x4C0) return true;
  if (c >= 0x4C1 && c <= 0x4CE) return c % 2 == 1;
  if (c >= 0x4D0 && c <= 0x52F) return c % 2 == 0;
  if (c >= 0x531 && c <= 0x556) return true;  // Armenian
  if (c >= 0x10A0 && c <= 0x10C5) return true;  // Georgian
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return c % 2 == 0;
  if (c == 0x1E9E) return true;  // ẞ
  if (c >= 0xFF21 && c <= 0xFF3A) return true;  // full-width A..Z
  return false;
}

bool estStopwordForme(EtatFondation& g, const EtatAncrage& etat, std::string_view forme) {
  return etat.treedbstoplist != nullptr && g.stores.isOpen(kDbStoplist) &&
         estStopword(g, *etat.treedbstoplist, forme);
}

}  // namespace

bool transfugesDisponibles() { return true; }

bool contientChiffre(std::string_view texte) {
  for (char c : texte)
    if (c >= '0' && c <= '9') return true;
  return false;
}

bool commenceParMajuscule(std::string_view forme) { return !forme.empty() && estMajuscule(utf8CharAt(forme, 0)); }

std::optional<std::string_view> transfuge(EtatFondation& g, const EtatAncrage& etat, std::string_view forme,
                                          std::string_view contexte) {
  // Numbers pass even when the stop list holds them.
  if (etat.integrenombre && contientChiffre(forme)) return kClasseMixte;
  // The stop list is lower case and the form is looked up as it is, so a
  // capitalised function word is no stop word.
  if (estStopwordForme(g, etat, forme)) return std::nullopt;
  if (contexte == kPasDebutDePhrase && etat.integremaj && strUTF8_len(forme) > 1 && commenceParMajuscule(forme))
    return kClasseNomPropre;
  if (etat.integretransfuge && forme != "," && forme != "." && forme != ";") return kClasseTransfuge;
  return std::nullopt;
}

}  // namespace brivel
