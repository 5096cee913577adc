#pragma once

// Two hand-made texts as the anchor extraction finds them: segment stores
// with chosen cumulative positions, token stores with chosen types, and the
// stores of the extraction (anchors with their four indexes, transfuges, stop
// list) open with their handles.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "anchors/ancrages.h"
#include "document/stores.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/log.h"
#include "support/scratch.h"

namespace brivel::test {

// An anchor as "index1" shows it: SegsI, SegsJ, status.
struct Paire {
  std::vector<std::uint32_t> segs1;
  std::vector<std::uint32_t> segs2;
  std::string status;
  friend bool operator==(const Paire&, const Paire&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Paire& a) {
    o << "([";
    for (auto v : a.segs1) o << v << ",";
    o << "] [";
    for (auto v : a.segs2) o << v << ",";
    return o << "] " << a.status << ")";
  }
};

class Bitexte : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    std::filesystem::create_directories("temp");
    g.path = "temp/1-2-3-4";
    p.deviation = std::vector<double>{4, 3.5, 3, 2.5, 2};
    p.largeurdiag = std::vector<double>{3, 1, 0.1};
    p.seuillargeur = std::vector<double>{3, 10};
  }
  void TearDown() override { closeLog(g); }

  // Text `cote` of positions.size() segments, segment k ending at
  // positions[k - 1], the whole text `total` long.
  void texte(int cote, const std::vector<std::uint32_t>& positions, std::uint32_t total) {
    const std::string c = std::to_string(cote);
    store::Store& s = g.stores.create("dbsegment" + c, "_Segment" + c + ".dat", store::Place::in_ems);
    IndexSegment ix = initialiserDbSegment(s);
    const auto n = static_cast<std::uint32_t>(positions.size());
    for (std::uint32_t k = 1; k <= n; ++k) {
      cellsegment seg;
      seg.id = std::to_string(k);
      seg.id.insert(seg.id.begin(), 's');
      seg.num = k;
      seg.cumulPos = positions[k - 1];
      const store::Ref r = s.insertEnd("", seg);
      ix.num->insert(cleNumSegment(k), r);
      ix.id->insert(seg.id, r);
    }
    completerDbSegment(s, ix, n, total);
    store::Store& t = g.stores.create("dbtoken" + c, "_Token" + c + ".dat", store::Place::in_ems);
    IndexToken it = initialiserDbToken(t);
    textes[cote - 1].nbseg = n;
    textes[cote - 1].treesegnum = ix.num;
    textes[cote - 1].treesegpreal = ix.preal;
    textes[cote - 1].treetokkey = it.key;
    textes[cote - 1].treetokforme = it.forme;
    (cote == 1 ? etat.maxcoord1 : etat.maxcoord2) = total;
  }
  // Both texts of n1 and n2 segments, each segment 10 long.
  void bitexte(std::uint32_t n1, std::uint32_t n2) {
    texte(1, dizaines(n1), 10 * n1);
    texte(2, dizaines(n2), 10 * n2);
  }
  static std::vector<std::uint32_t> dizaines(std::uint32_t n) {
    std::vector<std::uint32_t> v;
    for (std::uint32_t k = 1; k <= n; ++k) v.push_back(10 * k);
    return v;
  }

  // A token type of text `cote` occurring in the segments listed (highest first).
  void type(int cote, const std::string& forme, const std::vector<std::uint32_t>& occurrences) {
    store::Store& t = g.stores.get("dbtoken" + std::to_string(cote));
    const auto n = static_cast<std::uint32_t>(occurrences.size());
    const store::Ref r = t.insertFront("", celltoken{forme, forme, "aaa", n, occurrences});
    textes[cote - 1].treetokkey->insert(forme, r);
    textes[cote - 1].treetokforme->insert(forme, r);
  }

  // The stores of the extraction, as its set-up leaves them (without the
  // initial anchors), and the stop list of the words given.
  void extraction(const std::vector<std::string>& stopwords = {}) {
    etat.refbidon = g.stores.get(kDbSegment1).first("");
    ASSERT_TRUE(cree(g, kFichierAncrage, kDbAncrage, Place::in_ems));
    etat.treeal1 = &ouvreOuCreeBt(g, kDbAncrage, "index1", 8, 4);
    etat.treeal2 = &ouvreOuCreeBt(g, kDbAncrage, "index2", 8, 4);
    etat.treeconv1 = &ouvreOuCreeBt(g, kDbAncrage, "index3", 8, 4);
    etat.treeconv2 = &ouvreOuCreeBt(g, kDbAncrage, "index4", 8, 4);
    ASSERT_TRUE(cree(g, kFichierTransfuge, kDbTransfuge, Place::in_ems));
    etat.treetransfuge = &ouvreOuCreeBt(g, kDbTransfuge, "index1", 8, 4);
    stoplist(stopwords);
    etat.debut = Debut{0, 0, "null"};
    etat.fin = Fin{*textes[0].nbseg + 1, *textes[1].nbseg + 1};
    etat.nbtransfuge1 = 0;
    etat.nbtransfuge2 = 0;
  }
  void stoplist(const std::vector<std::string>& mots) {
    ASSERT_TRUE(cree(g, kNomStoplist, kDbStoplist, Place::in_ems));
    g.stores.get(kDbStoplist).insertEnd("", std::string("stopword"));
    store::Index& idx = ouvreOuCreeBt(g, kDbStoplist, "index", kLongueurCleStoplist, kNoeudStoplist);
    {
      std::ofstream f("stop.txt", std::ios::binary);
      for (const auto& m : mots) f << m << "\r\n";
    }
    adddbstoplist(g, "stop.txt", idx);
    etat.treedbstoplist = &idx;
  }

  // An anchor (i, j) of count c (0: protected, in chain "preal").
  store::Ref ancre(std::uint32_t i, std::uint32_t j, std::uint32_t c, std::string status = "ok") {
    store::Store& s = g.stores.get(kDbAncrage);
    const store::Ref bidon = *etat.refbidon;
    if (c == 0 && status == "ok") status = "preal";
    const store::Ref r = s.insertEnd(c == 0 ? "preal" : "", cellal{0, bidon, bidon, {i, c}, {j}, status});
    etat.treeal1->insert(num_key(i, 8), r);
    return r;
  }
  // The two end anchors of the texts.
  void bouts() {
    ancre(0, 0, 0);
    ancre(*textes[0].nbseg + 1, *textes[1].nbseg + 1, 0);
  }

  std::vector<Paire> paires() {
    store::Store& s = g.stores.get(kDbAncrage);
    std::vector<Paire> out;
    for (auto r = etat.treeal1->first(); r; r = etat.treeal1->next()) {
      const cellal a = s.read<cellal>(*r);
      out.push_back({a.segs1, a.segs2, a.status});
    }
    return out;
  }

  std::string journal() {
    g.io.flush(kLogSymbol);
    return test::logText();
  }
  static std::size_t occurrences(const std::string& texte, const std::string& motif) {
    std::size_t n = 0;
    for (auto p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
    return n;
  }

  ScratchDir scratch;
  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  EtatAncrage etat;
};

}  // namespace brivel::test
