// The stop list of the anchor extraction: function words of both languages,
// which never serve as transfuges (unless they hold a digit).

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

void adddbstoplist(Globals& g, std::string_view file, store::Index& index, store::Ref ref) {
  if (file.empty() || !existfileSafe(file)) return;
  try {
    g.io.open(kSymboleStoplist, file, platform::FileMode::read);
  } catch (const platform::PlatformError&) {
    writeLog(g, "Impossible d'ouvrir la liste de mots vides " + std::string(file));
    return;
  }
  g.io.selectInput(kSymboleStoplist);
  while (auto ligne = g.io.readLine()) {
    std::erase(*ligne, '\r');
    index.insert(minusculeStoplist(*ligne), ref);
  }
  g.io.selectKeyboard();
  (void)g.io.close(kSymboleStoplist);
}

}  // namespace brivel
