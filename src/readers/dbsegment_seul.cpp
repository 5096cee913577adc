/*
 * Builds a segment store from one input file and saves it under the given store name.
 * creerDbSegment creates an in-memory store with two indexes, by number and by identifier, lends
 * them to the reading state, lets lirefichier run, then adds a sentinel at each end before closing
 * and saving. Nettoyage restores the shared state on the way out, whether or not reading
 * succeeded. A small test routine for the tag reader stands beside it.
 */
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

// Leaves the run and reader state as they were found, also when reading
// throws (a file that cannot be opened, a store error).
class Nettoyage {
 public:
  Nettoyage(EtatFondation& g, EtatLecture& e) : g_(g), e_(e) {}
  ~Nettoyage() {
    e_.notoken = false;
    // These pointers refer to indexes of the store closed further down, so they must not outlive
    // it.
    e_.treesegnum = nullptr;
    e_.treesegid = nullptr;
    e_.nbseg.reset();
    e_.formatfile.reset();
    e_.codage.reset();
    e_.nbs.reset();
    e_.nbocc.reset();
    e_.nbcar.reset();
    e_.paramsegmentation.reset();
    // After a normal run the input and the store are already closed; the isOpen tests leave work
    // here only when an exception cut the run short.
    if (g_.io.isOpen(kInput)) {
      g_.io.selectKeyboard();
      g_.io.close(kInput);
    }
    if (g_.stores.isOpen(kDbSegment)) g_.stores.close(kDbSegment);
    // The in-memory image is removed last, once its store is closed, so that its name is free
    // again.
    if (g_.stores.imageExists(kImage)) (void)g_.stores.remove(kImage, store::Place::in_ems);
  }
  Nettoyage(const Nettoyage&) = delete;
  Nettoyage& operator=(const Nettoyage&) = delete;

 private:
  EtatFondation& g_;
  EtatLecture& e_;
};

}  // namespace

std::optional<UniteBalise> lireBalise(EtatFondation& g, EtatLecture& etat) { return lirebaliseoutexte(g, etat); }

void testLireBalise(EtatFondation& g, EtatLecture& etat) {
  etat.tampon = TamponLecture{"ceci est un <orth contenu1 contenu2> test", 0, true};
  auto b = lireBalise(g, etat);
  // The buffer is dropped before the result is examined, so the state is clean even when no tag
  // was read.
  etat.tampon.reset();
  if (!b) return;
  std::string ligne = b->texte;
  ligne += '\t';
  ligne += b->element;
  ligne += '\t';
  ligne += b->attributs;
  g.io.writeLine(ligne);
}

void creerDbSegment(EtatFondation& g, EtatLecture& etat, std::string_view fichier, std::string_view format,
                    std::string_view fichierStore) {
  // Declared first so that its destructor runs on every exit, and after saveImage on the normal
  // one.
  Nettoyage nettoyage(g, etat);
  etat.notoken = true;
  store::Store& s = g.stores.create(kDbSegment, kImage, store::Place::in_ems);
  store::Index& num = s.createIndex(kIndexSegNum.nom, kIndexSegNum.keyLength, kIndexSegNum.nodeSize);
  store::Index& id = s.createIndex(kIndexSegId.nom, kIndexSegId.keyLength, kIndexSegId.nodeSize);
  etat.treesegnum = &num;
  etat.treesegid = &id;
  etat.formatfile = std::string(format);
  etat.codage = std::string("UTF-8");
  etat.nbseg = 0;
  etat.nbs = 0;
  etat.nbocc = 0;
  etat.nbcar = 0;
  assertParamSegParDefaut(etat);

  g.io.open(kInput, fichier, platform::FileMode::read);
  g.io.selectInput(kInput);
  [[maybe_unused]] bool lu = lirefichier(g, etat);
  g.io.selectKeyboard();
  g.io.close(kInput);

  // Taken after the reading, since the number of the end sentinel depends on it.
  const std::uint32_t n = etat.nbseg.value_or(0);
  // The sentinels frame the store in position and in number: with n = 3 the first gets 0 and the
  // last 4. For an empty file they get 0 and 1. Each is entered in both indexes.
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

  etat.treesegnum = nullptr;
  etat.treesegid = nullptr;
  // The store is closed before its image is written to fichierStore.
  g.stores.close(kDbSegment);
  g.stores.saveImage(kImage, fichierStore);
}

}  // namespace brivel
