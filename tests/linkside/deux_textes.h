/*
 * Builds a token store and a segment store for each of two texts, with short accessors to them.
 * SetUp calls lireTexte once per text; it records the sentences, completes and closes the stores,
 * then reopens them under the numbered names that `seg` and `tok` look up. The accessors take the
 * text number, 1 or 2, while `textes` counts from 0. The references they return lead into stores
 * held by `g`, so they must not outlive the fixture.
 */
#pragma once

// Two small texts read through the document recorders and reopened as the
// run driver opens them: text 1 as dbtoken1/dbsegment1, text 2 as
// dbtoken2/dbsegment2, with their index handles in `textes`.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/entrees.h"
#include "document/stores.h"
#include "document/texte.h"
#include "foundation/codes.h"
#include "foundation/log.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel::test {

class DeuxTextes : public ::testing::Test {
 protected:
  // Five sentences each.
  static constexpr const char* kTexte1 =
      "Le chat dort. Il fait beau. Nous partons demain. Le train arrive. Fin du jour.";
  static constexpr const char* kTexte2 =
      "The cat sleeps. It is fine. We leave tomorrow. The train arrives. End of day.";

  void SetUp() override {
    openLog(g);
    lireTexte(1, kTexte1);
    lireTexte(2, kTexte2);
  }
  void TearDown() override { closeLog(g); }

  void lireTexte(int n, std::string_view texte) {
    const std::string suffixe = std::to_string(n);
    // A fresh reading state per call keeps the counts and handles of text 1 out of text 2.
    EtatEntree e;
    store::Store& tok = g.stores.create(kDbToken, nomDbToken(suffixe), store::Place::in_ems);
    IndexToken it = initialiserDbToken(tok);
    e.treetokkey = it.key;
    e.treetokcode = it.code;
    e.treetokforme = it.forme;
    store::Store& seg = g.stores.create(kDbSegment, nomDbSegment(suffixe), store::Place::in_ems);
    IndexSegment is = initialiserDbSegment(seg);
    e.treesegnum = is.num;
    e.treesegid = is.id;
    e.treesegpreal = is.preal;
    e.nbseg = 0;
    e.codeaaa = kPremierCode;
    e.nbs = e.nbocc = e.nbcar = e.nbtok = 0;
    e.listetagcleindex2 = listechaine{"orth"};
    assertParamSegParDefaut(e);
    enregistrerlisteseg(g, e, bloc_listeSegment(e, texte));
    // The counts are final only once the segments are recorded, so completion has to follow
    // enregistrerlisteseg.
    completerDbSegment(seg, is, *e.nbseg, *e.nbocc);
    completerDbToken(g, e, *e.nbtok, *e.nbocc);
    // Both texts are recorded under the same two store names, so these are closed before the next
    // call creates its own.
    g.stores.close(kDbToken);
    g.stores.close(kDbSegment);
    // These handles belong to the stores just closed. Usable ones come from the reopened stores
    // below.
    e.treetokkey = e.treetokcode = e.treetokforme = nullptr;
    e.treesegnum = e.treesegid = e.treesegpreal = nullptr;

    store::Store& tok2 = g.stores.open("dbtoken" + suffixe, nomDbToken(suffixe), store::Place::in_ems);
    IndexToken ti = ouvrirIndexToken(tok2);
    store::Store& seg2 = g.stores.open("dbsegment" + suffixe, nomDbSegment(suffixe), store::Place::in_ems);
    IndexSegment si = ouvrirIndexSegment(seg2);
    Texte& t = textes[n - 1];
    t.treetokkey = ti.key;
    t.treetokcode = ti.code;
    t.treesegnum = si.num;
    t.treesegid = si.id;
  }

  store::Store& seg(int n) { return g.stores.get(n == 1 ? "dbsegment1" : "dbsegment2"); }
  store::Store& tok(int n) { return g.stores.get(n == 1 ? "dbtoken1" : "dbtoken2"); }
  store::Index& num(int n) { return *textes[n - 1].treesegnum; }
  store::Index& ids(int n) { return *textes[n - 1].treesegid; }

  // The record of segment k of text n, read whole.
  cellsegment segment(int n, std::uint32_t k) {
    // A missing segment is reported with its number, then an empty record is returned so that no
    // empty reference is followed. ASSERT_TRUE would not compile here, as it needs a void
    // function.
    auto r = num(n).search(cleNumSegment(k));
    EXPECT_TRUE(r) << k;
    return r ? seg(n).read<cellsegment>(*r) : cellsegment{};
  }
  // Looks up the join token by its text, the sign \xC2\xA4 between two blanks. The entry must
  // exist, since the result is dereferenced directly.
  store::Ref jointure(int n) { return *textes[n - 1].treetokkey->search(" \xC2\xA4 "); }

  // The lines of brivel.log so far.
  std::vector<std::string> journal() {
    g.io.flush("log");
    return logLines();
  }

  ScratchDir scratch;
  EtatFondation g;
  Textes textes = nouveauxTextes();
};

// Joins the lists in the order given and keeps repeated references.
inline listeref concat(std::initializer_list<listeref> ls) {
  listeref out;
  for (const listeref& l : ls) out.insert(out.end(), l.begin(), l.end());
  return out;
}

}  // namespace brivel::test
