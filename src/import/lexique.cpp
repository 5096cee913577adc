#include "import/lexique.h"

#include <fstream>
#include <unordered_map>

#include "foundation/lexiques.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

constexpr std::string_view kMarqueUtf8 = "\xEF\xBB\xBF";

// The last extension of the file's name, its dot included ("" for none).
std::string_view derniereExtension(std::string_view fichier) {
  std::string_view nom = fichier;
  for (std::size_t i = nom.size(); i > 0; --i)
    if (platform::isSeparator(nom[i - 1])) {
      nom.remove_prefix(i);
      break;
    }
  const std::size_t point = nom.rfind('.');
  return point == std::string_view::npos ? std::string_view() : nom.substr(point);
}

// A line holds a pair when exactly one tab cuts it into two pieces.
bool estUnePaire(std::string_view ligne) {
  const std::size_t tab = ligne.find('\t');
  return tab != std::string_view::npos && ligne.find('\t', tab + 1) == std::string_view::npos;
}

}  // namespace

bool majdblexique(EtatFondation& g, store::Index& index, std::string_view cle) {
  store::Store& s = g.stores.get(kDbLexique);
  if (const std::optional<store::Ref> r = index.search(cle)) {
    s.replace(*r, s.read<std::uint32_t>(*r) + 1);
    return false;
  }
  index.insert(cle, s.insertEnd("", std::uint32_t{1}));
  return true;
}

std::optional<BilanImportLexique> importerLexique(EtatFondation& g, std::string_view source, std::string_view cible) {
  BilanImportLexique bilan;
  if (derniereExtension(source) == ".dat") {
    platform::copyFileReplacing(source, cible);
    bilan.copie = true;
    return bilan;
  }

  std::ifstream in;
  if (!platform::dirExists(source)) in.open(std::string(source), std::ios::binary);
  if (!in.is_open()) {
    writeLog(g, "Impossible d'ouvrir le fichier indique");
    return std::nullopt;
  }
  // The store is built in memory and written whole in the place of `cible`
  // once it is complete.
  const std::string image(cible);
  if (!cree(g, image, kDbLexique, Place::in_ems)) return std::nullopt;
  store::Index& index = ouvreOuCreeBt(g, kDbLexique, kIndexLexiqueMots, kCleLexiqueMots, kNoeudLexiqueMots);

  // The store cuts its keys: two pairs alike in their first bytes share a
  // count, which the log then tells.
  const auto longueurCle = static_cast<std::size_t>(kCleLexiqueMots);
  std::unordered_map<std::string, std::string> clesCoupees;
  std::string ligne;
  std::uint32_t numero = 0;
  while (std::getline(in, ligne)) {
    ++numero;
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    if (numero == 1 && ligne.starts_with(kMarqueUtf8)) ligne.erase(0, kMarqueUtf8.size());
    if (!estUnePaire(ligne)) {
      bilan.ligneArret = numero;
      break;
    }
    if (ligne.size() >= longueurCle) {
      const auto [it, premiere] = clesCoupees.try_emplace(ligne.substr(0, longueurCle), ligne);
      if (!premiere && it->second != ligne) {
        ++bilan.confondues;
        writeLog(g, "La paire " + ligne + " (ligne " + std::to_string(numero) + ") est comptee avec la paire " +
                        it->second + " : les cles du lexique ont au plus " + std::to_string(kCleLexiqueMots) +
                        " octets.");
      }
    }
    if (majdblexique(g, index, ligne)) ++bilan.nouvelles;
    ++bilan.paires;
  }
  if (bilan.ligneArret)
    writeLog(g,
             "Importation incomplete. Les lignes tabulees doivent avoir le format suivant : MotSource tab "
             "MotCible.");
  g.stores.copy(kDbLexique, cible, store::Place::in_file);
  closeInEMS(g, image, kDbLexique);
  writeLog(g, std::to_string(bilan.paires) + " paires de mots enregistrees (dont " + std::to_string(bilan.nouvelles) +
                  " sont nouvelles dans le lexique).");
  return bilan;
}

}  // namespace brivel
