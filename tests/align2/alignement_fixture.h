#pragma once

// Two texts as the pipeline hands them to the alignment engine: their
// segment stores open with their number indexes and counters, a run prefix,
// the statistics store, the built-in parameters, an anchor store file; and
// readers of the alignment store the engine leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "align/aligne.h"
#include "config/stats.h"
#include "document/stores.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"
#include "support/log.h"
#include "support/parametres.h"
#include "support/scratch.h"

namespace brivel::test {

// A link as the alignment store holds it.
struct Lien {
  std::vector<std::uint32_t> s1;
  std::vector<std::uint32_t> s2;
  friend bool operator==(const Lien&, const Lien&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Lien& l) {
    o << "[";
    for (std::size_t k = 0; k < l.s1.size(); ++k) o << (k ? "," : "") << l.s1[k];
    o << "]/[";
    for (std::size_t k = 0; k < l.s2.size(); ++k) o << (k ? "," : "") << l.s2[k];
    return o << "]";
  }
};

inline std::string contenuFichier(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class AlignementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLog(g);
    g.io.captureScreen(&ecran);
    std::filesystem::create_directories("temp");
    g.path = "temp/1-2-3-4";
    ASSERT_TRUE(cree(g, fichierStats, selStats, Place::in_file));
    parametresIntegres(p);
  }
  void TearDown() override {
    db_ferme(g, selStats);
    textes[0].treesegnum = textes[1].treesegnum = nullptr;
    db_ferme(g, "dbsegment1");
    db_ferme(g, "dbsegment2");
    closeLog(g);
  }

  // A text whose segments 1.. have these character counts; each segment has
  // one word token per five characters (at least one).
  void texte(int cote, const std::vector<std::uint32_t>& car) {
    const std::string sel = "dbsegment" + std::to_string(cote);
    db_ferme(g, sel);
    ASSERT_TRUE(cree(g, "_Segment" + std::to_string(cote) + ".dat", sel, Place::in_ems));
    store::Store& s = g.stores.get(sel);
    IndexSegment ix = initialiserDbSegment(s);
    std::uint32_t cumul = 0;
    for (std::uint32_t k = 1; k <= car.size(); ++k) {
      cellsegment seg;
      // Built in two steps: GCC 12 sees a false overlap in "s" + to_string
      // once this is inlined with a small constant text (-Wrestrict).
      seg.id = "s";
      seg.id += std::to_string(k);
      seg.num = k;
      cumul += car[k - 1];
      seg.cumulPos = cumul;
      seg.nbCar = car[k - 1];
      seg.length = car[k - 1] / 5 + 1;
      seg.tokenRefs.resize(seg.length);
      const store::Ref r = s.insertEnd("", seg);
      ix.num->insert(cleNumSegment(k), r);
      ix.id->insert(seg.id, r);
    }
    completerDbSegment(s, ix, static_cast<std::uint32_t>(car.size()), cumul);
    const auto n = static_cast<std::uint32_t>(car.size());
    if (cote == 1) {
      textes[0].nbseg = n;
      textes[0].treesegnum = ix.num;
    } else {
      textes[1].nbseg = n;
      textes[1].treesegnum = ix.num;
    }
  }

  // The anchor store file with these anchors (I, J, status), keyed by I.
  // `liens`: the kept one-to-one links of an anchor file, listed in the
  // chain "liens" of the store.
  void ancrages(const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>>& a,
                const std::vector<std::pair<std::uint32_t, std::uint32_t>>& liens = {}) {
    ASSERT_TRUE(cree(g, "_Ancrage.dat", "dbancrage", Place::in_file));
    store::Store& s = g.stores.get("dbancrage");
    store::Index& ix = s.createIndex("index1", 8, 4);
    std::uint32_t n = 0;
    for (const auto& [i, j, statut] : a) {
      cellal c;
      c.num = ++n;
      c.segs1 = {i};
      c.segs2 = {j};
      c.status = statut;
      ix.insert(num_key(i, 8), s.insertEnd("", c));
    }
    for (const auto& [i, j] : liens) s.insertEnd(kChaineLiensConserves, cellal{0, {}, {}, {i}, {j}, "ok"});
    db_ferme(g, "dbancrage");
  }
  // Only the anchors at both ends.
  void ancragesExtremes() { ancrages({{0, 0, "preal"}, {*textes[0].nbseg + 1, *textes[1].nbseg + 1, "preal"}}); }

  // The links of prefix + "_Alignement.dat" from "Debut" along Next, checking
  // the chain both ways, "Fin", the numbers and the two indexes.
  std::vector<Lien> liens() {
    std::vector<Lien> out;
    db_ferme(g, "lu_al");
    store::Store& s = g.stores.openReadOnly("lu_al", *g.path + "_Alignement.dat", store::Place::in_file);
    const store::Ref debut = s.read<store::Ref>(*s.first("Debut"));
    const store::Ref fin = s.read<store::Ref>(*s.first("Fin"));
    store::Ref r = debut, prec = debut;
    std::size_t ordre = 0;
    std::vector<std::pair<std::string, store::Ref>> cles1, cles2;
    for (;;) {
      const cellal a = s.read<cellal>(r);
      EXPECT_EQ(a.num, ++ordre);
      EXPECT_EQ(a.prev, prec);
      EXPECT_EQ(a.status, "void");
      out.push_back({a.segs1, a.segs2});
      for (auto n : a.segs1) cles1.emplace_back(num_key(n, 8), r);
      for (auto n : a.segs2) cles2.emplace_back(num_key(n, 8), r);
      if (a.next == r) break;
      prec = r;
      r = a.next;
      if (ordre > 1000000) ADD_FAILURE() << "chain without end";
    }
    EXPECT_EQ(r, fin);
    auto cles = [&](std::string_view nom) {
      std::vector<std::pair<std::string, store::Ref>> v;
      store::Index& ix = s.openIndex(nom);
      for (auto e = ix.first(); e; e = ix.next()) v.emplace_back(ix.current()->first, ix.current()->second);
      return v;
    };
    EXPECT_EQ(cles("index1"), cles1);
    EXPECT_EQ(cles("index2"), cles2);
    g.stores.close("lu_al");
    return out;
  }

  // Every real segment of both texts in exactly one link, in order; the
  // sentinels only in the start and end links.
  void verifierCouverture(const std::vector<Lien>& l) {
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l.front(), (Lien{{0}, {0}}));
    EXPECT_EQ(l.back(), (Lien{{*textes[0].nbseg + 1}, {*textes[1].nbseg + 1}}));
    std::vector<std::uint32_t> v1, v2;
    for (std::size_t k = 1; k + 1 < l.size(); ++k) {
      EXPECT_FALSE(l[k].s1.empty() && l[k].s2.empty()) << "link " << k;
      v1.insert(v1.end(), l[k].s1.begin(), l[k].s1.end());
      v2.insert(v2.end(), l[k].s2.begin(), l[k].s2.end());
    }
    std::vector<std::uint32_t> a1(*textes[0].nbseg), a2(*textes[1].nbseg);
    for (std::uint32_t k = 0; k < *textes[0].nbseg; ++k) a1[k] = k + 1;
    for (std::uint32_t k = 0; k < *textes[1].nbseg; ++k) a2[k] = k + 1;
    EXPECT_EQ(v1, a1);
    EXPECT_EQ(v2, a2);
  }

  std::string journal() {
    g.io.flush(kLogSymbol);
    return logText();
  }

  std::optional<double> stat(std::string_view nom) {
    store::Store& s = g.stores.get(selStats);
    auto r = s.first(nom);
    if (!r) return std::nullopt;
    return s.read<double>(*r);
  }
  std::optional<std::uint32_t> statInt(std::string_view nom) {
    store::Store& s = g.stores.get(selStats);
    auto r = s.first(nom);
    if (!r) return std::nullopt;
    return s.read<std::uint32_t>(*r);
  }

  ScratchDir dir;
  EtatFondation g;
  Textes textes = nouveauxTextes();
  ParametresAlignement p;
  std::string ecran;
};

}  // namespace brivel::test
