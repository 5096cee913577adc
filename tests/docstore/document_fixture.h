#pragma once

// A document being read: fresh stores in memory with their layout, the
// counters and the reading parameters set as the reading driver sets them
// before the first unit (index key "orth", built-in segmentation rules).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/entrees.h"
#include "foundation/codes.h"
#include "foundation/log.h"
#include "support/scratch.h"

namespace brivel::test {

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    store::Store& tok = g.stores.create(kDbToken, "_Token1.dat", store::Place::in_ems);
    IndexToken it = initialiserDbToken(tok);
    e.treetokkey = it.key;
    e.treetokcode = it.code;
    e.treetokforme = it.forme;
    store::Store& seg = g.stores.create(kDbSegment, "_Segment1.dat", store::Place::in_ems);
    IndexSegment is = initialiserDbSegment(seg);
    e.treesegnum = is.num;
    e.treesegid = is.id;
    e.treesegpreal = is.preal;
    e.nbseg = 0;
    e.codeaaa = kPremierCode;
    e.nbs = e.nbocc = e.nbcar = e.nbtok = 0;
    e.listetagcleindex2 = listechaine{"orth"};
    assertParamSegParDefaut(e);
  }
  void TearDown() override { closeLog(g); }

  store::Store& tok() { return g.stores.get(kDbToken); }
  store::Store& seg() { return g.stores.get(kDbSegment); }

  void texte(std::string_view bloc) { enregistrerlisteseg(g, e, bloc_listeSegment(e, bloc)); }

  // The segments of the main chain in order.
  std::vector<cellsegment> segments() {
    std::vector<cellsegment> out;
    for (auto r = seg().first(""); r; r = seg().next(*r)) out.push_back(seg().read<cellsegment>(*r));
    return out;
  }
  // The type records of the main chain in order, written out first.
  std::vector<celltoken> types() {
    ecrireTypesEnCours(g, e);
    std::vector<celltoken> out;
    for (auto r = tok().first(""); r; r = tok().next(*r)) out.push_back(tok().read<celltoken>(*r));
    return out;
  }
  celltoken type(store::Ref r) {
    ecrireTypesEnCours(g, e);
    return tok().read<celltoken>(r);
  }
  celltoken typeDeCle(std::string_view key) {
    ecrireTypesEnCours(g, e);
    auto r = chercheType(tok(), *e.treetokkey, key);
    EXPECT_TRUE(r) << key;
    return r ? tok().read<celltoken>(*r) : celltoken{};
  }

  static Token mot(std::string_view orth) { return Token{{"orth", orth}, {"esp", " "}}; }

  ScratchDir scratch;
  EtatFondation g;
  EtatEntree e;
};

// The forms of a token list ("orth" values, or the markup text).
inline std::vector<std::string> formes(const listetoken& ts) {
  std::vector<std::string> out;
  for (const Token& t : ts) out.emplace_back(estBalise(t) ? tag_valeur(t, "tag") : tag_valeur(t, "orth"));
  return out;
}

}  // namespace brivel::test
