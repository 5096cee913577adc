// The stop list of the anchor extraction: function words of both languages,
// which never serve as transfuges (unless they hold a digit).
//
// The index cuts its keys at 15 bytes, so each key leads to a record holding
// the whole word: a word is a stop word only when it is one in full, and a
// stop word that begins a longer form does not stop that form.

#include <algorithm>
#include <string>

#include "anchors/ancrages.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {
constexpr std::string_view kSymboleStoplist = "fichierstoplist";
}  // namespace

std::string minusculeStoplist(std::string_view ligne) {
  std::string out(ligne);
  for (std::size_t k = 0; k < out.size(); ++k) {
    const auto c = static_cast<unsigned char>(out[k]);
    if (c >= 'A' && c <= 'Z') {
      out[k] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && k + 1 < out.size()) {
      // U+00C0..U+00DE are C3 80..C3 9E; their small letters are 0x20 above.
      const auto d = static_cast<unsigned char>(out[k + 1]);
      if (d >= 0x80 && d <= 0x9E && d != 0x97) out[k + 1] = static_cast<char>(d + 0x20);
      ++k;
    }
  }
  return out;
}

bool estStopword(EtatFondation& g, store::Index& index, std::string_view forme) {
  auto r = index.search(forme);
  if (!r) return false;
  const store::Store& s = g.stores.get(kDbStoplist);
  const std::string_view coupee = forme.substr(0, std::min(forme.size(), static_cast<std::size_t>(index.keyLength())));
  while (r) {
    if (s.read<std::string>(*r) == forme) return true;
    r = index.next();
    if (!r) break;
    auto cur = index.current();
    if (!cur || cur->first != coupee) break;
  }
  return false;
}

std::string fichierStoplist(const EtatFondation& g, std::string_view nom) {
  if (nom.empty() || existfileSafe(nom)) return std::string(nom);
  // A relative name such as the default "./param/stoplist.en.txt" names the
  // list shipped with the program, wherever the run is started from.
  if (platform::isSeparator(nom.front())) return std::string(nom);
  std::string_view relatif = nom;
  while (relatif.size() >= 2 && relatif[0] == '.' && platform::isSeparator(relatif[1])) relatif.remove_prefix(2);
  const std::string dossier = g.session.value("RepertoireBrivel");
  if (!dossier.empty()) {
    std::string dansDossier = platform::joinPath(dossier, relatif);
    if (existfileSafe(dansDossier)) return dansDossier;
  }
  std::string pres = platform::executableFolder() + std::string(relatif);
  if (existfileSafe(pres)) return pres;
  return std::string(nom);
}

void adddbstoplist(EtatFondation& g, std::string_view file, store::Index& index) {
  if (file.empty() || !existfileSafe(file)) return;
  try {
    g.io.open(kSymboleStoplist, file, platform::FileMode::read);
  } catch (const platform::PlatformError&) {
    writeLog(g, "Impossible d'ouvrir la liste de mots vides " + std::string(file));
    return;
  }
  store::Store& s = g.stores.get(kDbStoplist);
  g.io.selectInput(kSymboleStoplist);
  while (auto ligne = g.io.readLine()) {
    std::erase(*ligne, '\r');
    std::string mot = minusculeStoplist(*ligne);
    if (estStopword(g, index, mot)) continue;
    index.insert(mot, s.insertEnd(kChaineMotsStoplist, mot));
  }
  g.io.selectKeyboard();
  (void)g.io.close(kSymboleStoplist);
}

}  // namespace brivel
