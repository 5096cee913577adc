#pragma once

// Two small texts as the pipeline leaves them before the anchor step: their
// segment and token stores open with their handles, the counters, a run
// prefix, a statistics store and the session suffixes; and helpers to read
// an anchor store back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "anchors/ancrages.h"
#include "config/stats.h"
#include "document/stores.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel::test {

// The anchors of an index in key order: SegsI and SegsJ as stored, status.
struct Ancre {
  std::vector<std::uint32_t> segs1;
  std::vector<std::uint32_t> segs2;
  std::string status;
  friend bool operator==(const Ancre&, const Ancre&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Ancre& a) {
    o << "(";
    for (auto v : a.segs1) o << v << " ";
    o << "/";
    for (auto v : a.segs2) o << " " << v;
    return o << " " << a.status << ")";
  }
};

class AncrageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    std::filesystem::create_directories("temp");
    g.path = "temp/1-2-3-4";
    g.session.append("Suffixe1", ".en");
    g.session.append("Suffixe2", ".fr");
    p.etapearret = 4;
    p.rappelmaximumancrages = 0.99;
    p.lexiqueancrage = 0;
  }
  void TearDown() override { closeLog(g); }

  // A text of n segments (each 10 characters long) whose pre-alignment marks
  // stand before the segments listed, recorded as side 1 or 2.
  void texte(int cote, std::uint32_t n, const std::set<std::uint32_t>& marques = {}) {
    const std::string sel = std::string(kDbSegment) + std::to_string(cote);
    store::Store& s = g.stores.create(sel, "_Segment" + std::to_string(cote) + ".dat", store::Place::in_ems);
    IndexSegment ix = initialiserDbSegment(s);
    for (std::uint32_t k = 1; k <= n; ++k) {
      cellsegment seg;
      seg.id = "s";
      seg.id += std::to_string(k);
      seg.num = k;
      seg.cumulPos = 10 * k;
      seg.nbCar = seg.length = 10;
      const store::Ref r = s.insertEnd("", seg);
      ix.num->insert(cleNumSegment(k), r);
      ix.id->insert(seg.id, r);
      if (marques.count(k)) ix.preal->insert(cleNumSegment(k), r);
    }
    completerDbSegment(s, ix, n, 10 * n);
    store::Store& t = g.stores.create(std::string(kDbToken) + std::to_string(cote),
                                      "_Token" + std::to_string(cote) + ".dat", store::Place::in_ems);
    IndexToken it = initialiserDbToken(t);
    ecrireComptesDbToken(t, 0, 5 * n);
    Texte& texte = textes[cote - 1];
    texte.nbseg = n;
    texte.treesegnum = ix.num;
    texte.treesegid = ix.id;
    texte.treesegpreal = ix.preal;
    texte.treetokkey = it.key;
    texte.treetokforme = it.forme;
  }
  // Both texts and the statistics store with their occurrence counts.
  void bitexte(std::uint32_t n1, std::uint32_t n2, const std::set<std::uint32_t>& m1 = {},
               const std::set<std::uint32_t>& m2 = {}) {
    texte(1, n1, m1);
    texte(2, n2, m2);
    ASSERT_TRUE(recreerdbstats(g, ".en", ".fr", n1, 5 * n1, 0, n2, 5 * n2, 0));
  }

  // A fresh anchor store as the driver makes it, with refbidon set.
  void nouveauStoreAncrage() {
    ASSERT_TRUE(cree(g, kFichierAncrage, kDbAncrage, Place::in_ems));
    etat.treeal1 = &ouvreOuCreeBt(g, kDbAncrage, "index1", 8, 4);
    etat.treeal2 = &ouvreOuCreeBt(g, kDbAncrage, "index2", 8, 4);
    etat.refbidon = g.stores.get(kDbSegment1).first("");
  }

  std::string journal() {
    g.io.flush(kLogSymbol);
    return test::logText();
  }

  static std::vector<Ancre> ancres(store::Store& s, store::Index& idx) {
    std::vector<Ancre> out;
    for (auto r = idx.first(); r; r = idx.next()) {
      const cellal a = s.read<cellal>(*r);
      out.push_back({a.segs1, a.segs2, a.status});
    }
    return out;
  }

  ScratchDir scratch;
  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  EtatAncrage etat;
};

}  // namespace brivel::test
