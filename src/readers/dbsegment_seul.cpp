#include "readers/dbsegment_seul.h"

#include <string>

#include "document/segmentation.h"
#include "document/stores.h"
#include "foundation/keys.h"
#include "foundation/log.h"

namespace brivel {

namespace {

constexpr std::string_view kImage = "segment";
constexpr std::string_view kInput = "input";

// Leaves the global and reader state as they were found, also when reading
// throws (a file that cannot be opened, a store error).
class EtatLecture {
 public:
  EtatLecture(Globals& g, EtatEntree& e) : g_(g), e_(e) {}
  ~EtatLecture() {
    g_.notoken = false;
    g_.treesegnum = nullptr;
    g_.treesegid = nullptr;
    g_.nbseg.reset();
    e_.formatfile.reset();
    e_.codage.reset();
    e_.nbs.reset();
    e_.nbocc.reset();
    e_.nbcar.reset();
    e_.paramsegmentation.reset();
    if (g_.io.isOpen(kInput)) {
      g_.io.selectKeyboard();
      g_.io.close(kInput);
    }
    if (g_.stores.isOpen(kDbSegment)) g_.stores.close(kDbSegment);
    if (g_.stores.imageExists(kImage)) (void)g_.stores.remove(kImage, store::Place::in_ems);
  }
  EtatLecture(const EtatLecture&) = delete;
  EtatLecture& operator=(const EtatLecture&) = delete;

 private:
  Globals& g_;
  EtatEntree& e_;
};

}  // namespace

std::optional<UniteBalise> lireBalise(Globals& g, EtatEntree& etat) { return lirebaliseoutexte(g, etat); }

void testLireBalise(Globals& g, EtatEntree& etat) {
  g.tampon = TamponLecture{"ceci est un <orth contenu1 contenu2> test", 0, true};
  auto b = lireBalise(g, etat);
  g.tampon.reset();
  if (!b) return;
  std::string ligne = b->texte;
  ligne += '\t';
  ligne += b->element;
  ligne += '\t';
  ligne += b->attributs;
  g.io.writeLine(ligne);
}

void creerDbSegment(Globals& g, EtatEntree& etat, std::string_view fichier, std::string_view format,
                    std::string_view fichierStore) {
  EtatLecture nettoyage(g, etat);
  g.notoken = true;
  store::Store& s = g.stores.create(kDbSegment, kImage, store::Place::in_ems);
  store::Index& num = s.createIndex(kIndexSegNum.nom, kIndexSegNum.keyLength, kIndexSegNum.nodeSize);
  store::Index& id = s.createIndex(kIndexSegId.nom, kIndexSegId.keyLength, kIndexSegId.nodeSize);
  g.treesegnum = &num;
  g.treesegid = &id;
  etat.formatfile = std::string(format);
  etat.codage = std::string("UTF-8");
  g.nbseg = 0;
  etat.nbs = 0;
  etat.nbocc = 0;
  etat.nbcar = 0;
  assertParamSegParDefaut(etat);

  g.io.open(kInput, fichier, platform::FileMode::read);
  g.io.selectInput(kInput);
  [[maybe_unused]] bool lu = lirefichier(g, etat);
  g.io.selectKeyboard();
  g.io.close(kInput);

  const std::uint32_t n = g.nbseg.value_or(0);
  cellsegment debut = sentinelleDebut();
  store::Ref r = s.insertFront("", debut);
  num.insert(cleNumSegment(0), r);
  id.insert(debut.id, r);
  cellsegment fin = sentinelleFin(n, 0);
  r = s.insertEnd("", fin);
  num.insert(cleNumSegment(n + 1), r);
  id.insert(fin.id, r);

  writeLog(g, "Extraction terminee. " + std::to_string(n) + " phrases extraites.");
  g.io.selectScreen();
  g.io.newline();

  g.treesegnum = nullptr;
  g.treesegid = nullptr;
  g.stores.close(kDbSegment);
  g.stores.saveImage(kImage, fichierStore);
}

}  // namespace brivel
