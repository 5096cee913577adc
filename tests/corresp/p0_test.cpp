#include <cmath>
#include <string>
#include <vector>

#include "support_corresp.h"

namespace brivel {
namespace {

using test::CorrespTest;

TEST(P0, ValeursConnues) {
  struct Cas {
    std::uint32_t n, a, b, k;
    double attendu;
  };
  const std::vector<Cas> cas = {
      {10, 3, 2, 2, -std::log10(3.0 / 45.0)},
      {10, 2, 3, 2, -std::log10(3.0 / 45.0)},
      {10, 3, 2, 0, -std::log10(21.0 / 45.0)},   // K = 0: C(7,2) / C(10,2)
      {10, 3, 2, 1, -std::log10(3.0 * 7.0 / 45.0)},
      {7, 7, 7, 7, 0.0},                        // certain
      {10, 15, 2, 5, 0.0},                      // counts capped at N and the joint count at the smaller
  };
  for (const Cas& c : cas)
    EXPECT_NEAR(moinslogp0(c.n, c.a, c.b, c.k), c.attendu, 1e-9) << c.n << " " << c.a << " " << c.b << " " << c.k;
  EXPECT_DOUBLE_EQ(premiertermep0(10, 3, 2, 2), 0.0);  // J = Small
  EXPECT_DOUBLE_EQ(secondtermep0(10, 3, 2, 0), 0.0);
  EXPECT_DOUBLE_EQ(logarithme(0.0), -1e-100);
  // An impossible joint count (J < Big + Small - N) stays finite.
  EXPECT_TRUE(std::isfinite(moinslogp0(4, 3, 3, 0)));
}

TEST_F(CorrespTest, CompteursDePaires) {
  EXPECT_TRUE(majnbcomp(etat, "nation", "nation", 5, 1, 5, 0, 1));  // D = 2/10 = 0.2 exactly: far
  EXPECT_TRUE(majnbcomp(etat, "nation", "nacion", 4, 2, 6, 2, 1));  // D = 0: close; 5/6: class 1
  EXPECT_TRUE(majnbcomp(etat, "internationale", "international", 3, 0, 3, 2, 1));
  EXPECT_TRUE(majnbcomp(etat, "chat", "dog", 3, 0, 3, 0, 1));
  EXPECT_EQ(etat.nbcomp, 4u);
  EXPECT_EQ(etat.nbpos1, 2u);
  EXPECT_EQ(etat.nbpos2, 2u);
  EXPECT_EQ(etat.nbtrans, 1u);
  EXPECT_EQ(etat.nbcog1, 1u);
  EXPECT_EQ(etat.nbcog2, 1u);
  EXPECT_EQ(etat.nbcog0, 1u);
  EXPECT_TRUE(majnbcomp(etat, "chat", "dog", 3, 0, 3, 0, -1));
  EXPECT_EQ(etat.nbcomp, 3u);
  EXPECT_EQ(etat.nbcog0, 0u);
  EXPECT_FALSE(majnbcog(etat, 4, 1));
}

// A pair counter at an edge of 32 bits refuses the pair: none of the three
// counters it would move (nbcomp, near nbpos2, class 0 nbcog0) moves.
TEST(CompteursDePaires, NiSousZeroNiAuDelaDe32Bits) {
  using Compteur = std::optional<std::uint32_t> EtatCorresp::*;
  struct Cas {
    const char* nom;
    Compteur compteur;
    std::uint32_t valeur;
    std::int32_t increment;
  };
  const std::uint32_t max = UINT32_MAX;
  const std::vector<Cas> cas = {
      {"nbcomp sous 0", &EtatCorresp::nbcomp, 0, -1},
      {"nbpos2 sous 0", &EtatCorresp::nbpos2, 0, -1},
      {"nbcog0 sous 0", &EtatCorresp::nbcog0, 1, -2},
      {"nbcomp au-dela", &EtatCorresp::nbcomp, max, 1},
      {"nbpos2 au-dela", &EtatCorresp::nbpos2, max - 1, 2},
      {"nbcog0 au-dela", &EtatCorresp::nbcog0, max, 1},
  };
  for (const Cas& c : cas) {
    EtatCorresp e;
    e.nbcomp = e.nbpos2 = e.nbcog0 = 5u;
    e.*c.compteur = c.valeur;
    const EtatCorresp avant = e;
    EXPECT_FALSE(majnbcomp(e, "chat", "dog", 3, 0, 3, 0, c.increment)) << c.nom;
    EXPECT_EQ(e.nbcomp, avant.nbcomp) << c.nom;
    EXPECT_EQ(e.nbpos2, avant.nbpos2) << c.nom;
    EXPECT_EQ(e.nbcog0, avant.nbcog0) << c.nom;
  }
  // Up to the edge the step is taken; past it, one counter alone refuses too.
  EtatCorresp e;
  e.nbcomp = e.nbpos2 = e.nbcog0 = max - 1;
  EXPECT_TRUE(majnbcomp(e, "chat", "dog", 3, 0, 3, 0, 1));
  EXPECT_EQ(e.nbcomp, max);
  EXPECT_FALSE(majnbpos(e, 0.0, 1));
  EXPECT_FALSE(majnbcog(e, 0, 1));
  EXPECT_EQ(e.nbcog0, max);
}

TEST_F(CorrespTest, PassageP0SurLaTable) {
  ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
  ASSERT_FALSE(calcP0(g, etat));
  ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.dat"));
  store::Store& pc = g.stores.get(kDbParamCorr);
  store::Store& cooc = g.stores.get(kDbParamCorrCooc);
  auto occ = [&](int cote, const std::string& code, std::uint32_t n) {
    store::Ref r = pc.insertEnd("", cellocc{n, code, {}});
    (cote == 1 ? etat.treedbparamcorrcode1 : etat.treedbparamcorrcode2)->insert(code, r);
  };
  occ(1, "$$$", 3);
  occ(2, "$$$", 2);
  occ(2, "$$%", 10);
  auto paire = [&](const std::string& cle, std::uint32_t k) {
    store::Ref r = cooc.insertEnd("", cellcooc{k, -1.0});
    etat.treedbparamcorrcooc->insert(cle, r);
    return r;
  };
  const store::Ref r1 = paire("$$$$$$", 2);
  const store::Ref r2 = paire("$$$$$%", 3);
  const store::Ref r3 = paire("$$$$$&", 1);  // a code the store lacks ends the walk
  const store::Ref r4 = paire("$$$$$'", 1);
  etat.nbbin = 10;
  ASSERT_TRUE(calcP0(g, etat));
  EXPECT_NEAR(cooc.read<cellcooc>(r1).moinslogp0, -std::log10(3.0 / 45.0), 1e-9);
  EXPECT_EQ(cooc.read<cellcooc>(r1).count, 2u);
  EXPECT_NEAR(cooc.read<cellcooc>(r2).moinslogp0, 0.0, 1e-12);
  EXPECT_EQ(cooc.read<cellcooc>(r3).moinslogp0, -1.0);
  EXPECT_EQ(cooc.read<cellcooc>(r4).moinslogp0, -1.0);
  EXPECT_EQ(pc.read<std::uint32_t>(*pc.first("calcp0")), 1u);
  EXPECT_TRUE(etat.modifdbparamcorr);
  EXPECT_NE(journalDuLog().find("Calcul des probabilites de cooccurrence (P0).\nCette operation peut prendre"),
            std::string::npos);
  // The pass counts as a change to save: closing asks.
  g.io.setKeyboardText("n\n");
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
  EXPECT_NE(ecran.find("Voulez-vous enregistrer les modifications ?"), std::string::npos);
}

// Codes that no counter gives (a store written by other means) are found in
// their indexes all the same, as are the first of two entries of one code.
TEST_F(CorrespTest, PassageP0AvecDesCodesHorsDuCompteur) {
  ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
  ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.dat"));
  store::Store& pc = g.stores.get(kDbParamCorr);
  store::Store& cooc = g.stores.get(kDbParamCorrCooc);
  auto occ = [&](store::Index& codes, const std::string& code, std::uint32_t n) {
    codes.insert(code, pc.insertEnd("", cellocc{n, code, {}}));
  };
  occ(*etat.treedbparamcorrcode1, "$$$", 3);
  occ(*etat.treedbparamcorrcode1, "$$$", 7);  // a second entry: never found
  occ(*etat.treedbparamcorrcode2, std::string("\x10\x10\x10"), 2);
  occ(*etat.treedbparamcorrcode2, "$$%", 2);
  const store::Ref r1 = cooc.insertEnd("", cellcooc{2, -1.0});
  etat.treedbparamcorrcooc->insert(std::string("$$$\x10\x10\x10"), r1);
  const store::Ref r2 = cooc.insertEnd("", cellcooc{2, -1.0});
  etat.treedbparamcorrcooc->insert("$$$$$%", r2);
  etat.nbbin = 10;
  ASSERT_TRUE(calcP0(g, etat));
  EXPECT_NEAR(cooc.read<cellcooc>(r1).moinslogp0, -std::log10(3.0 / 45.0), 1e-9);
  EXPECT_NEAR(cooc.read<cellcooc>(r2).moinslogp0, -std::log10(3.0 / 45.0), 1e-9);
  g.io.setKeyboardText("n\n");
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
}

TEST_F(CorrespTest, PassageP0SurUneTableVide) {
  ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "", "", "orth"));
  ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.dat"));
  ASSERT_TRUE(calcP0(g, etat));
  store::Store& pc = g.stores.get(kDbParamCorr);
  EXPECT_EQ(pc.read<std::uint32_t>(*pc.first("calcp0")), 1u);
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
}

}  // namespace
}  // namespace brivel
