// The lexical weight of a sentence pair and its cost.

#include <cmath>
#include <stdexcept>

#include "document/stores.h"
#include "moteur_fixture.h"

namespace brivel {
namespace {

using test::MoteurTest;

Token mot(std::string orth, std::string pivot = "", std::string attribut = "pivot") {
  if (pivot.empty()) return Token{{"orth", orth}, {"esp", " "}};
  return Token{{"orth", orth}, {attribut, pivot}, {"esp", " "}};
}

class PoidsTest : public MoteurTest {
 protected:
  void SetUp() override {
    MoteurTest::SetUp();
    sources.cognats = [this](const std::vector<std::string>& a, const std::vector<std::string>& b)
        -> std::optional<double> {
      ++appelsCognats;
      mots1 = a;
      mots2 = b;
      if (cognatsLeve) throw std::runtime_error("cognats");
      if (cognatsEchoue) return std::nullopt;
      return 2.5;
    };
    sources.correspondances = [this](const listetoken& a, const listetoken& b)
        -> std::optional<std::vector<double>> {
      ++appelsCorresp;
      tokens1 = a;
      tokens2 = b;
      if (correspEchoue) return std::nullopt;
      return std::vector<double>{0.5, 1.25};
    };
  }
  void TearDown() override {
    treedcogn_al = nullptr;
    db_ferme(g, selPoidsCorresp);
    db_ferme(g, selDensiteCognats);
    textes[0].treesegnum = textes[1].treesegnum = nullptr;
    db_ferme(g, "dbsegment1");
    db_ferme(g, "dbsegment2");
    MoteurTest::TearDown();
  }
  // The memo of weights, open in memory.
  store::Index& memo() {
    EXPECT_TRUE(cree(g, "_PoidsCorresp.dat", selPoidsCorresp, Place::in_ems));
    return g.stores.get(selPoidsCorresp).createIndex("index", 24, 4);
  }
  // The cognate-density table with these (key, proportion) entries.
  void densites(const std::vector<std::pair<std::string, double>>& v) {
    ASSERT_TRUE(cree(g, "_DCognAl.dat", selDensiteCognats, Place::in_ems));
    store::Store& s = g.stores.get(selDensiteCognats);
    store::Index& ix = s.createIndex("index", 8, 4);
    for (const auto& [cle, proportion] : v) ix.insert(cle, s.insertEnd("", proportion));
    treedcogn_al = &ix;
  }
  // A segment store whose segments hold these tokens.
  void texte(int cote, const std::vector<listetoken>& segments) {
    const std::string sel = cote == 1 ? "dbsegment1" : "dbsegment2";
    ASSERT_TRUE(cree(g, cote == 1 ? "_Segment1.dat" : "_Segment2.dat", sel, Place::in_ems));
    store::Store& s = g.stores.get(sel);
    IndexSegment ix = initialiserDbSegment(s);
    for (std::uint32_t k = 1; k <= segments.size(); ++k) {
      cellsegment seg;
      seg.id = std::string("s").append(std::to_string(k));
      seg.num = k;
      seg.tokens = segments[k - 1];
      seg.nbCar = 10;
      seg.length = static_cast<std::uint32_t>(seg.tokens.size());
      ix.num->insert(cleNumSegment(k), s.insertEnd("", seg));
    }
    completerDbSegment(s, ix, static_cast<std::uint32_t>(segments.size()), 0);
    textes[cote - 1].treesegnum = ix.num;
  }
  std::size_t enregistres() { return g.stores.get(selPoidsCorresp).openIndex("index").size(); }

  SourcesLexicales sources;
  // The index of the cognate-density table, once made.
  store::Index* treedcogn_al = nullptr;
  int appelsCognats = 0, appelsCorresp = 0;
  bool cognatsLeve = false, cognatsEchoue = false, correspEchoue = false;
  std::vector<std::string> mots1, mots2;
  listetoken tokens1, tokens2;
};

TEST_F(PoidsTest, KeysOfTheSteps) {
  EXPECT_EQ(cleEtapeLexicale(12, 7, 1, 1), "-12,7-");
  EXPECT_EQ(cleEtapeLexicale(12, 7, 1, 2), "-12,7-2");
  EXPECT_EQ(cleEtapeLexicale(12, 7, 1, 3), "-12,7-3");
  EXPECT_EQ(cleEtapeLexicale(12, 7, 2, 1), "2-12,7-");
  EXPECT_EQ(cleEtapeLexicale(12, 7, 3, 1), "3-12,7-");
  EXPECT_EQ((EtapeLexicale{100000, 9, 1, 255, 0, 0}.cle()), "-100000,9-255");
}

TEST_F(PoidsTest, WithoutMemoEveryWeightAndCostIsZero) {
  PoidsCorresp2 poids(g, textes, p, sources);
  EXPECT_TRUE(poids.toujoursNul());
  EXPECT_NE(poids.raisonPoidsNul().find("aucune memoire des poids lexicaux"), std::string::npos);
  for (int indice : {0, 1, 2, 3}) {
    p.indicelex = indice;
    EXPECT_EQ(poids.poids({3, 4, 1, 1, 10, 10}), 0.0) << indice;
    EXPECT_EQ(poids.poidscorresp2("-3,4-", {mot("a")}, {mot("a")}, 10, 10), 0.0) << indice;
    EXPECT_EQ(poids.distance(10, 10, 0.0), 0.0) << indice;
  }
  p.indicelex.reset();
  EXPECT_EQ(poids.distance(10, 12, 0.0), 0.0);
  EXPECT_EQ(appelsCognats + appelsCorresp, 0);
}

TEST_F(PoidsTest, CorrespondencesAreWeighedOnceBelowTheirBound) {
  p.indicelex = 2;
  // Without the correspondence weight (which needs the stop lists of both
  // languages) the rule does not apply.
  SourcesLexicales sansCorrespondances = sources;
  sansCorrespondances.correspondances = nullptr;
  PoidsCorresp2 sans(g, textes, p, sansCorrespondances);
  sans.treepoidscorresp = &memo();
  EXPECT_EQ(sans.poidscorresp2("-5,5-", {mot("chat")}, {mot("cat")}, 199, 200), 0.0);
  EXPECT_EQ(appelsCorresp, 0);
  PoidsCorresp2 poids(g, textes, p, sources);
  poids.treepoidscorresp = sans.treepoidscorresp;
  EXPECT_FALSE(poids.toujoursNul());
  // 199 x 200 pairs: the sum of the scores, stored under the key.
  EXPECT_EQ(poids.poidscorresp2("-5,5-", {mot("chat")}, {mot("cat")}, 199, 200), 1.75);
  EXPECT_EQ(tokens1, (listetoken{mot("chat")}));
  EXPECT_EQ(tokens2, (listetoken{mot("cat")}));
  EXPECT_EQ(enregistres(), 1u);
  // Asked again: from the memo, whatever the sides.
  EXPECT_EQ(poids.poidscorresp2("-5,5-", {}, {}, 200, 200), 1.75);
  EXPECT_EQ(appelsCorresp, 1);
  // 200 x 200: not weighed, nothing stored.
  EXPECT_EQ(poids.poidscorresp2("-6,6-", {mot("chat")}, {mot("cat")}, 200, 200), 0.0);
  EXPECT_EQ(enregistres(), 1u);
  // A failure once the rule applies fails the weight.
  correspEchoue = true;
  EXPECT_FALSE(poids.poidscorresp2("-7,7-", {mot("chat")}, {mot("cat")}, 1, 1));
  EXPECT_EQ(enregistres(), 1u);
  // The cost of a correspondence weight is its opposite.
  EXPECT_EQ(poids.distance(10, 10, 1.75), -1.75);
}

TEST_F(PoidsTest, CognatesAreWeighedOnTheirPivotWords) {
  p.indicelex = 1;
  PoidsCorresp2 poids(g, textes, p, sources);
  poids.treepoidscorresp = &memo();
  const listetoken a{mot("Paris", "paris"), Token{{"orth", "rue"}, {"pivot", ""}}, mot("nuit", "NOTTE", "PIVOT")};
  EXPECT_EQ(poids.poidscorresp2("-2,3-", a, {mot("Parigi")}, 99, 100), 2.5);
  EXPECT_EQ(mots1, (std::vector<std::string>{"paris", "rue", "NOTTE"}));
  EXPECT_EQ(mots2, (std::vector<std::string>{"Parigi"}));
  EXPECT_EQ(enregistres(), 1u);
  // 100 x 100: not weighed.
  EXPECT_EQ(poids.poidscorresp2("-3,3-", a, a, 100, 100), 0.0);
  EXPECT_EQ(appelsCognats, 1);
  // A weight that fails is 0.0 and not kept.
  cognatsEchoue = true;
  EXPECT_EQ(poids.poidscorresp2("-4,4-", a, a, 5, 5), 0.0);
  EXPECT_EQ(enregistres(), 1u);
  // A run-time error is reported and gives 0.0, not kept.
  cognatsLeve = true;
  EXPECT_EQ(poids.poidscorresp2("-5,5-", {mot("ab"), mot("cd")}, {mot("ef")}, 5, 5), 0.0);
  EXPECT_EQ(enregistres(), 1u);
  EXPECT_NE(journal().find("****** Erreur dans le calcul des correspondances : ,\n\nabcd\n\nef\n\n"),
            std::string::npos);
}

TEST_F(PoidsTest, StepReadsTheTokensOfItsSidesInOrder) {
  p.indicelex = 2;
  texte(1, {{mot("un")}, {mot("deux"), mot("trois")}, {mot("quatre")}});
  texte(2, {{mot("one")}, {mot("two")}});
  PoidsCorresp2 poids(g, textes, p, sources);
  poids.treepoidscorresp = &memo();
  // The 2-1 step into (4, 3): segments 2 and 3 of text 1, 2 of text 2.
  EXPECT_EQ(poids.poids({4, 3, 2, 1, 3, 1}), 1.75);
  EXPECT_EQ(tokens1, (listetoken{mot("deux"), mot("trois"), mot("quatre")}));
  EXPECT_EQ(tokens2, (listetoken{mot("two")}));
  auto& ix = g.stores.get(selPoidsCorresp).openIndex("index");
  EXPECT_TRUE(ix.search("2-4,3-"));
  // The memo answers before any segment is read.
  textes[0].treesegnum = textes[1].treesegnum = nullptr;
  EXPECT_EQ(poids.poids({4, 3, 2, 1, 3, 1}), 1.75);
  EXPECT_EQ(appelsCorresp, 1);
  // Sides too large are not read at all.
  EXPECT_EQ(poids.poids({4, 4, 2, 1, 200, 200}), 0.0);
  EXPECT_EQ(appelsCorresp, 1);
}

TEST_F(PoidsTest, CognateDensityCost) {
  p.indicelex = 1;
  // No table: the weight itself counts, as with the other indexes.
  EXPECT_FALSE(distancecognats(g, treedcogn_al, 10, 20, 3));
  EXPECT_EQ(distanceindicelex(g, p, treedcogn_al, 10, 20, 3.0), -3.0);
  EXPECT_EQ(PoidsCorresp2(g, textes, p, sources).distance(10, 20, 3.0), -3.0);
  densites({{"1.5", 0.5}, {"0", 0.25}, {"0.33", 0.4}});
  // 3 pairs among 10 x 20: a density of 1.5 per hundred.
  EXPECT_EQ(distancecognats(g, treedcogn_al, 10, 20, 3), 0.0 - std::log10(0.5));
  // The weight is taken to the nearest whole number: 2.5 gives 3.
  EXPECT_EQ(distanceindicelex(g, p, treedcogn_al, 10, 20, 2.5), 0.0 - std::log10(0.5));
  // 1 pair among 15 x 20 = 0.333...: taken to the hundredth.
  EXPECT_EQ(distancecognats(g, treedcogn_al, 15, 20, 1), 0.0 - std::log10(0.4));
  // A side of length 0, or a density not in the table: the key "0".
  EXPECT_EQ(distancecognats(g, treedcogn_al, 0, 20, 3), 0.0 - std::log10(0.25));
  EXPECT_EQ(distancecognats(g, treedcogn_al, 10, 20, 7), 0.0 - std::log10(0.25));
  PoidsCorresp2 poids(g, textes, p, sources);
  poids.treedcogn_al = treedcogn_al;
  EXPECT_EQ(poids.distance(10, 20, 3.0), 0.0 - std::log10(0.5));

  // Neither key: the cost falls back to 0.0 - W.
  treedcogn_al = nullptr;
  db_ferme(g, selDensiteCognats);
  densites({{"1.5", 0.5}});
  EXPECT_FALSE(distancecognats(g, treedcogn_al, 10, 20, 7));
  EXPECT_EQ(distanceindicelex(g, p, treedcogn_al, 10, 20, 7.0), -7.0);
  // Other values of IndiceLex never read the table.
  p.indicelex = 2;
  EXPECT_EQ(distanceindicelex(g, p, treedcogn_al, 10, 20, 3.0), -3.0);
}

TEST_F(PoidsTest, HelpersOfTheWeight) {
  EXPECT_EQ(sommeindice({}), 0.0);
  EXPECT_EQ(sommeindice({0.25, 0.5, 1.0}), 1.75);
  EXPECT_EQ(listetoken_listepivot({mot("A", "a"), mot("B"), mot("C", "c", "Pivot")}),
            (std::vector<std::string>{"a", "B", "c"}));
  EXPECT_TRUE(listetoken_listepivot({}).empty());
}

}  // namespace
}  // namespace brivel
