#include <string>
#include <vector>

#include "import/importation.h"
#include "support_corresp.h"

namespace brivel {
namespace {

// An open parameter store keyed on "orth", with the stop lists "the" and
// "le" built.
class Apprentissage : public test::CorrespTest {
 protected:
  void SetUp() override {
    CorrespTest::SetUp();
    test::ecrireFichier("stop1.txt", "The\n");
    test::ecrireFichier("stop2.txt", "le\n");
    ASSERT_TRUE(creerDbParamCorr(g, "pc.dat", "stop1.txt", "stop2.txt", "orth"));
    ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.dat"));
    ASSERT_TRUE(creerStopList(g, etat));
    g.path = (scratch.path() / "run").string();
  }
  void TearDown() override {
    fermerStopList(g, etat);
    if (g.stores.isOpen(kDbParamCorr)) {
      g.io.setKeyboardText("n\n");
      (void)fermerDbParamCorr(g, etat, "pc.dat");
    }
    CorrespTest::TearDown();
  }

  static listetoken mots(const std::vector<std::string>& formes) {
    listetoken out;
    for (const std::string& f : formes) out.push_back(Token{{"orth", f}});
    return out;
  }
  std::optional<cellocc> occ(int cote, const std::string& cle) {
    auto r = chercheOcc(g.stores.get(kDbParamCorr), *(cote == 1 ? etat.treedbparamcorr1 : etat.treedbparamcorr2), cle);
    if (!r) return std::nullopt;
    return r->occ;
  }
  std::optional<cellcooc> cooc(const std::string& m1, const std::string& m2) {
    auto o1 = occ(1, m1), o2 = occ(2, m2);
    if (!o1 || !o2) return std::nullopt;
    auto r = etat.treedbparamcorrcooc->search(o1->code + o2->code);
    if (!r) return std::nullopt;
    return g.stores.get(kDbParamCorrCooc).read<cellcooc>(*r);
  }
  std::size_t nbPaires() { return etat.treedbparamcorrcooc->size(); }
  // A key of the store with a count, as if learnt before.
  void cleApprise(int cote, const std::string& cle, std::uint32_t n) {
    store::Store& pc = g.stores.get(kDbParamCorr);
    std::optional<std::string>& compteur = cote == 1 ? etat.codeaaa1 : etat.codeaaa2;
    const std::string code = *compteur;
    compteur = codeSuivant(code);
    store::Ref r = pc.insertEnd("", cellocc{n, code, {}});
    (cote == 1 ? etat.treedbparamcorr1 : etat.treedbparamcorr2)->insert(cle, r);
    (cote == 1 ? etat.treedbparamcorrcode1 : etat.treedbparamcorrcode2)->insert(code, r);
  }
  // A segment store on file with its number and id indexes, a segment per
  // list of forms, ids s1, s2, ...
  void segments(const std::string& fichier, const std::vector<std::vector<std::string>>& phrases) {
    store::Store& s = g.stores.create("seg", fichier, store::Place::in_file);
    store::Index& nums = s.createIndex("index1", 8, 2);
    store::Index& ids = s.createIndex("index2", 40, 2);
    std::uint32_t k = 0;
    for (const auto& formes : phrases) {
      cellsegment seg;
      seg.num = ++k;
      seg.id = std::string("s").append(std::to_string(k));
      for (const std::string& f : formes) seg.tokens.push_back(Token{{"orth", f}});
      store::Ref r = s.insertEnd("", seg);
      nums.insert(num_key(seg.num, 8), r);
      ids.insert(seg.id, r);
    }
    g.stores.close("seg");
  }
  struct Instantane {
    std::vector<std::uint32_t> compteurs;
    std::size_t paires;
    std::optional<std::string> code1, code2;
    friend bool operator==(const Instantane&, const Instantane&) = default;
  };
  Instantane instantane() {
    Instantane e;
    for (std::string_view c : kCompteursParamCorr) e.compteurs.push_back(compteurParamCorr(etat, c).value_or(0));
    e.paires = nbPaires();
    e.code1 = etat.codeaaa1;
    e.code2 = etat.codeaaa2;
    return e;
  }
};

TEST_F(Apprentissage, PremierCoupleEtRetour) {
  const listetoken c1 = mots({"The", "red", "cat", "sleeps"});
  const listetoken c2 = mots({"le", "chat", "rouge", "dort", "bien", "chat"});
  ASSERT_TRUE(apprendreCouple(g, etat, 1, c1, c2));
  // Stop words out, repeats out: 3 x 4 pairs, all new.
  EXPECT_EQ(nbPaires(), 12u);
  EXPECT_EQ(etat.nbbin, 1u);
  EXPECT_EQ(compteurParamCorr(etat, "nbtok1"), 3u);
  EXPECT_EQ(compteurParamCorr(etat, "nbtok2"), 4u);
  EXPECT_EQ(compteurParamCorr(etat, "nbcar1"), 12u);
  EXPECT_EQ(etat.nbcomp, 12u);
  EXPECT_EQ(*etat.nbpos1 + *etat.nbpos2, 12u);
  EXPECT_EQ(*etat.nbcog0 + *etat.nbcog1 + *etat.nbcog2 + *etat.nbtrans, 12u);
  EXPECT_FALSE(occ(1, "The"));
  EXPECT_EQ(occ(1, "red")->code, "$$$");
  EXPECT_EQ(occ(1, "cat")->code, "$$%");
  ASSERT_TRUE(cooc("cat", "chat"));
  EXPECT_EQ(cooc("cat", "chat")->count, 1u);
  EXPECT_EQ(cooc("cat", "chat")->moinslogp0, -1.0);

  // Seen again: K + 1; the codes stay those given first.
  ASSERT_TRUE(apprendreCouple(g, etat, 1, mots({"cat"}), mots({"chat"})));
  EXPECT_EQ(cooc("cat", "chat")->count, 2u);
  EXPECT_EQ(occ(1, "cat")->count, 2u);
  EXPECT_EQ(occ(1, "cat")->code, "$$%");

  // -1 takes both couples back: the counts return to 0, and so do all
  // counters.
  ASSERT_TRUE(apprendreCouple(g, etat, -1, mots({"cat"}), mots({"chat"})));
  ASSERT_TRUE(apprendreCouple(g, etat, -1, c1, c2));
  EXPECT_EQ(occ(1, "cat")->count, 0u);
  EXPECT_EQ(occ(2, "chat")->count, 0u);
  for (std::string_view c : kCompteursParamCorr) EXPECT_EQ(compteurParamCorr(etat, c), 0u) << c;
}

TEST_F(Apprentissage, CoupleRefuseNeChangeRien) {
  ASSERT_TRUE(apprendreCouple(g, etat, 1, mots({"cat", "dog"}), mots({"chat", "chien"})));
  const Instantane avant = instantane();
  struct Cas {
    const char* nom;
    std::int32_t increment;
    listetoken c1, c2;
  };
  const std::vector<Cas> cas = {
      // A key the store never held cannot be taken back; the known keys
      // before it must not have moved.
      {"cle inconnue", -1, mots({"cat", "bird"}), mots({"chat"})},
      {"cle inconnue cote 2", -1, mots({"cat"}), mots({"chat", "oiseau"})},
      // Taken back more often than learnt: no wrap past 0.
      {"sous zero", -2, mots({"cat"}), mots({"chat"})},
      {"increment nul", 0, mots({"cat"}), mots({"chat"})},
  };
  for (const Cas& c : cas) {
    EXPECT_FALSE(apprendreCouple(g, etat, c.increment, c.c1, c.c2)) << c.nom;
    EXPECT_EQ(instantane(), avant) << c.nom;
    EXPECT_EQ(occ(1, "cat")->count, 1u) << c.nom;
    EXPECT_EQ(cooc("cat", "chat")->count, 1u) << c.nom;
  }
  // A language out of codes refuses the couple with the new key, whole.
  etat.codeaaa2.reset();
  EXPECT_FALSE(apprendreCouple(g, etat, 1, mots({"cat"}), mots({"chat", "souris"})));
  EXPECT_EQ(occ(1, "cat")->count, 1u);
  EXPECT_EQ(etat.nbbin, 1u);
}

TEST_F(Apprentissage, ElagageEtCreationAuMillieme) {
  // Counts before this couple; the couple adds one to each.
  cleApprise(1, "a", 599);
  cleApprise(2, "b", 399);  // a + b = 1000 after: K = 1 is pruned
  cleApprise(1, "c", 499);
  cleApprise(2, "d", 498);  // c + d = 999 after: created
  cleApprise(2, "e", 499);  // c + e = 1000 after: not created
  store::Store& cs = g.stores.get(kDbParamCorrCooc);
  etat.treedbparamcorrcooc->insert(occ(1, "a")->code + occ(2, "b")->code, cs.insertEnd("", cellcooc{1, 2.5}));
  etat.treedbparamcorrcooc->insert(occ(1, "a")->code + occ(2, "d")->code, cs.insertEnd("", cellcooc{2, 2.5}));
  ASSERT_TRUE(apprendreCouple(g, etat, 1, mots({"a"}), mots({"b"})));
  EXPECT_FALSE(cooc("a", "b"));
  ASSERT_TRUE(apprendreCouple(g, etat, 1, mots({"c"}), mots({"d", "e"})));
  EXPECT_EQ(cooc("c", "d")->count, 1u);
  EXPECT_FALSE(cooc("c", "e"));
  // 1000 x 2 > 600 + 500: kept and counted, its P0 value out of date.
  ASSERT_TRUE(apprendreCouple(g, etat, 1, mots({"a"}), mots({"d"})));
  EXPECT_EQ(cooc("a", "d")->count, 3u);
  EXPECT_EQ(cooc("a", "d")->moinslogp0, -1.0);
  // A negative step creates nothing.
  cleApprise(2, "f", 10);
  ASSERT_TRUE(apprendreCouple(g, etat, -1, mots({"c"}), mots({"f"})));
  EXPECT_FALSE(cooc("c", "f"));
}

TEST_F(Apprentissage, CouplesVidesOuDeMotsVides) {
  const Instantane avant = instantane();
  ASSERT_TRUE(apprendreCouple(g, etat, 1, mots({"the", "THE"}), mots({"Le"})));
  Instantane apres = avant;
  apres.compteurs[0] = 1;  // nbbin alone
  EXPECT_EQ(instantane(), apres);
  // An empty side: the other side's keys are counted, no pair formed.
  ASSERT_TRUE(apprendreCouple(g, etat, 1, {}, mots({"chat"})));
  EXPECT_EQ(occ(2, "chat")->count, 1u);
  EXPECT_EQ(nbPaires(), 0u);
  EXPECT_EQ(etat.nbcomp.value_or(0), 0u);
}

// Keys "base#ctag" of one word as noun and as verb share their first bytes:
// past the 20 that key indexes held, and past the 41 they hold now.
TEST_F(Apprentissage, ClesLonguesGardeesEntieres) {
  etat.listetagcleindex = listechaine{"base", "ctag"};
  const auto tok = [](const std::string& base, const std::string& ctag) {
    return Token{{"orth", base}, {"base", base}, {"ctag", ctag}};
  };
  const std::string mot = "internationalisation";                          // 20 bytes
  const std::string long_ = "anticonstitutionnellement-internationalisation";  // 46 bytes
  const listetoken a = {tok(mot, "NOUN"), tok(long_, "ADJ")};
  const listetoken b = {tok(mot, "VERB"), tok(long_, "ADV")};
  const listetoken c2 = {tok("mondialisation", "NOUN")};
  ASSERT_TRUE(apprendreCouple(g, etat, 1, a, c2));
  ASSERT_TRUE(apprendreCouple(g, etat, 1, b, c2));
  const std::vector<std::string> cles = {mot + "#NOUN", long_ + "#ADJ", mot + "#VERB", long_ + "#ADV"};
  std::vector<std::string> codes;
  for (const std::string& cle : cles) {
    ASSERT_TRUE(occ(1, cle)) << cle;
    EXPECT_EQ(occ(1, cle)->count, 1u) << cle;
    codes.push_back(occ(1, cle)->code);
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"$$$", "$$%", "$$&", "$$'"}));
  // A key the index cuts is kept whole in its record; a shorter one is not.
  EXPECT_EQ(occ(1, long_ + "#ADJ")->cle, long_ + "#ADJ");
  EXPECT_EQ(occ(1, mot + "#NOUN")->cle, "");
  EXPECT_EQ(nbPaires(), 4u);
  EXPECT_FALSE(occ(1, long_ + "#NOUN"));

  // Taking one couple back leaves the other's keys alone.
  ASSERT_TRUE(apprendreCouple(g, etat, -1, b, c2));
  EXPECT_EQ(occ(1, long_ + "#ADV")->count, 0u);
  EXPECT_EQ(occ(1, long_ + "#ADJ")->count, 1u);
  // A long key never learnt cannot be taken back through its neighbour.
  EXPECT_FALSE(apprendreCouple(g, etat, -1, {tok(long_, "NOUN")}, c2));

  // Saved and opened again, the whole keys still part them; re-coding gives
  // each token its own code and adds no record.
  ASSERT_TRUE(enregistrerDbParamCorr(g, etat, "pc.dat"));
  ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "pc.dat"));
  etat.listetagcleindex = listechaine{"base", "ctag"};
  const std::size_t records = g.stores.get(kDbParamCorr).chainSize("");
  auto recodes = majcodeaaalistetoken(g, etat, 1, *etat.treedbparamcorr1, *etat.treedbparamcorrcode1,
                                      *etat.listetagcleindex, {a[0], a[1], b[0], b[1]});
  ASSERT_TRUE(recodes);
  for (std::size_t k = 0; k < codes.size(); ++k) EXPECT_EQ(tag_valeur((*recodes)[k], "aaa"), codes[k]) << k;
  EXPECT_EQ(g.stores.get(kDbParamCorr).chainSize(""), records);
  EXPECT_EQ(token_code(g, etat, *etat.treedbparamcorr1, b[1]), "$$'");
}

// A store written before keys were kept whole (key indexes of 20 bytes,
// records without their key) still opens; its records keep standing for
// every key they cover, and keys it learns from now on are kept whole.
TEST_F(Apprentissage, MagasinAncienAClesCoupees) {
  fermerStopList(g, etat);
  g.io.setKeyboardText("n\n");
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "pc.dat"));
  ASSERT_TRUE(creerDbParamCorr(g, "ancien.dat", "stop1.txt", "stop2.txt", "base ctag"));
  {
    store::Store& s = g.stores.open("ancien", "ancien.dat", store::Place::in_file);
    for (std::string_view index : {kIndexCle1, kIndexCle2}) {
      s.deleteIndex(index);
      (void)s.createIndex(index, 20, kNoeudParamCorr);
    }
    const store::Ref r = s.insertEnd("", cellocc{3, "$$$", {}});
    s.openIndex(kIndexCle1).insert("internationalisation#NOUN", r);
    s.openIndex(kIndexCode1).insert("$$$", r);
    s.replace(*s.first("codeaaa1"), std::vector<std::string>{"$", "$", "%"});
    g.stores.close("ancien");
  }
  ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "ancien.dat"));
  ASSERT_TRUE(creerStopList(g, etat));
  EXPECT_EQ(etat.treedbparamcorr1->keyLength(), 20);
  const auto tok = [](const std::string& base, const std::string& ctag) {
    return Token{{"orth", base}, {"base", base}, {"ctag", ctag}};
  };
  ASSERT_TRUE(apprendreCouple(g, etat, 1, {tok("internationalisation", "VERB")}, {tok("mondial", "ADJ")}));
  EXPECT_EQ(occ(1, "internationalisation#VERB")->count, 4u);  // the old record, as before
  EXPECT_EQ(occ(1, "internationalisation#VERB")->code, "$$$");
  ASSERT_TRUE(apprendreCouple(g, etat, 1, {tok("anticonstitutionnel", "ADJ"), tok("anticonstitutionnel", "NOUN")},
                              {tok("mondial", "ADJ")}));
  EXPECT_EQ(occ(1, "anticonstitutionnel#ADJ")->code, "$$%");
  EXPECT_EQ(occ(1, "anticonstitutionnel#NOUN")->code, "$$&");
  EXPECT_EQ(occ(1, "anticonstitutionnel#NOUN")->count, 1u);
  fermerStopList(g, etat);
  ASSERT_TRUE(enregistrerDbParamCorr(g, etat, "ancien.dat"));
  ASSERT_TRUE(ouvrirDbParamCorr(g, etat, "ancien.dat"));
  EXPECT_EQ(occ(1, "anticonstitutionnel#NOUN")->code, "$$&");
  EXPECT_EQ(occ(1, "internationalisation#ADJ")->code, "$$$");
  g.io.setKeyboardText("n\n");
  ASSERT_TRUE(fermerDbParamCorr(g, etat, "ancien.dat"));
}

TEST(Doublons, GardesALeurDerniereOccurrence) {
  const listechaine orth = {"orth"};
  listetoken t = {Token{{"orth", "a"}, {"id", "1"}}, Token{{"orth", "b"}, {"id", "2"}},
                  Token{{"orth", "a"}, {"id", "3"}}};
  const listetoken k = eliminedoublon(orth, t);
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(tag_valeur(k[0], "id"), "2");
  EXPECT_EQ(tag_valeur(k[1], "id"), "3");
}

TEST_F(Apprentissage, CorpusDeLignes) {
  // Five lines: two couples, the last line without a partner.
  test::ecrireFichier("corpus.txt", "the cat sleeps.\r\nle chat dort.\r\nthe dog.\nle chien.\nalone\n");
  CorpusAppris c;
  c.alignFile = "corpus.txt";
  c.alignFormat = std::string(kFormatLignesAlignees);
  ASSERT_TRUE(calcCoocTrad(g, etat, c));
  EXPECT_EQ(etat.nbbin, 2u);
  EXPECT_EQ(g.stores.get(kDbParamCorr).read<std::uint32_t>(*g.stores.get(kDbParamCorr).first("calcp0")), 0u);
  EXPECT_TRUE(cooc("cat", "chat"));
  // Spacing strings are tokens of the line-pair form too.
  EXPECT_TRUE(occ(1, " "));
  const std::string log = journalDuLog();
  EXPECT_NE(log.find("Lecture de corpus.txt"), std::string::npos);
  EXPECT_NE(log.find("Couple 0 - Traitement des segments : [the cat sl...] - [le chat do]..."), std::string::npos);
  EXPECT_NE(log.find("Couple 1 - "), std::string::npos);
  EXPECT_EQ(log.find("Couple 2 - "), std::string::npos);

  // The same corpus taken back restores every count.
  c.increment = -1;
  ASSERT_TRUE(calcCoocTrad(g, etat, c));
  EXPECT_EQ(etat.nbbin, 0u);
  EXPECT_EQ(occ(1, "cat")->count, 0u);
  EXPECT_EQ(etat.nbcomp, 0u);

  // No couple learnt: a one-line file, a missing file.
  test::ecrireFichier("un.txt", "seule\n");
  c.increment = 1;
  c.alignFile = "un.txt";
  EXPECT_FALSE(calcCoocTrad(g, etat, c));
  c.alignFile = "absent.txt";
  EXPECT_FALSE(calcCoocTrad(g, etat, c));
}

TEST_F(Apprentissage, FormeDesStores) {
  // Two segment stores and a link store on file, as a run leaves them.
  segments("t1.seg.dat", {{"cat"}, {"dog"}, {"bird"}});
  segments("t2.seg.dat", {{"chat"}, {"chien"}, {"oiseau"}});
  {
    store::Store& l = g.stores.create("liens", "liens.dat", store::Place::in_file);
    l.insertEnd("", cellal{1, {}, {}, {1}, {1}, "ok"});
    l.insertEnd("", cellal{2, {}, {}, {2, 3}, {}, "ok"});  // 2-0: no pair
    l.insertEnd("", cellal{3, {}, {}, {3}, {2, 3}, "ok"});
    l.insertEnd(kChaineNbbin, std::uint32_t{3});
    g.stores.close("liens");
  }
  CorpusAppris c{"t1.seg.dat", "dat", "t2.seg.dat", "dat", "liens.dat", "dat", 0, 1, 1};
  ASSERT_TRUE(calcCoocTrad(g, etat, c));
  EXPECT_EQ(etat.nbbin, 3u);
  EXPECT_EQ(occ(1, "bird")->count, 2u);
  EXPECT_EQ(etat.nbcomp, 3u);
  EXPECT_TRUE(cooc("bird", "oiseau"));
  EXPECT_FALSE(cooc("dog", "chien"));
  EXPECT_NE(journalDuLog().find("Lecture de liens.dat\nCouple 2/3 - Traitement des segments : [3] - [2,3]"),
            std::string::npos);
  EXPECT_FALSE(g.stores.isOpen(kDbSegment1));

  // A link naming a segment the text lacks ends the walk there.
  {
    store::Store& l = g.stores.create("liens", "liens2.dat", store::Place::in_file);
    l.insertEnd("", cellal{1, {}, {}, {1}, {1}, "ok"});
    l.insertEnd("", cellal{2, {}, {}, {9}, {1}, "ok"});
    l.insertEnd("", cellal{3, {}, {}, {2}, {2}, "ok"});
    g.stores.close("liens");
  }
  c.alignFile = "liens2.dat";
  ASSERT_TRUE(calcCoocTrad(g, etat, c));
  EXPECT_EQ(etat.nbbin, 4u);
  // Documents read into work stores under the run prefix, removed after.
  test::ecrireFichier("d1.txt", "The cat sleeps.\n");
  test::ecrireFichier("d2.txt", "Le chat dort.\n");
  {
    store::Store& l = g.stores.create("liens", "liens3.dat", store::Place::in_file);
    l.insertEnd("", cellal{1, {}, {}, {1}, {1}, "ok"});
    g.stores.close("liens");
  }
  CorpusAppris d{"d1.txt", "txt", "d2.txt", "txt", "liens3.dat", "dat", 0, 1, 1};
  ASSERT_TRUE(calcCoocTrad(g, etat, d));
  EXPECT_TRUE(cooc("sleeps", "dort"));
  EXPECT_FALSE(std::filesystem::exists(*g.path + "_Segment.l1.dat"));
  EXPECT_FALSE(std::filesystem::exists("Temp"));
  // Another link format, or a document that cannot be read: nothing learnt.
  d.alignFormat = "xml";
  EXPECT_FALSE(calcCoocTrad(g, etat, d));
  d.alignFormat = "dat";
  d.file1 = "absent.txt";
  EXPECT_FALSE(calcCoocTrad(g, etat, d));
}

TEST_F(Apprentissage, FormeDesStoresAvecUnFichierCesAlign) {
  segments("t1.seg.dat", {{"cat"}, {"dog"}});
  segments("t2.seg.dat", {{"chat"}, {"chien"}});
  test::ecrireFichier("liens.ces",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cesAlign version=\"1.0\">\n<linkList>\n"
                      "<linkGrp targType=\"s\">\n<link xtargets=\"s1;s1\"/>\n<link xtargets=\"s2;s2\"/>\n"
                      "</linkGrp>\n</linkList>\n</cesAlign>\n");
  const ImportLiens importer = [](EtatFondation& fg, const Textes& textes, std::string_view ces,
                                  std::string_view fichierStore, int pos1, int pos2) {
    return importerAlignement(fg, textes, ces, fichierStore, "Al", pos1, pos2, 0).has_value();
  };
  CorpusAppris c;
  c.file1 = "t1.seg.dat";
  c.format1 = "dat";
  c.file2 = "t2.seg.dat";
  c.format2 = "dat";
  c.alignFile = "liens.ces";
  c.alignFormat = "ces";
  ASSERT_TRUE(calcCoocTrad(g, etat, c, importer)) << journalDuLog();
  EXPECT_EQ(etat.nbbin, 2u);
  EXPECT_TRUE(cooc("dog", "chien"));
  EXPECT_FALSE(cooc("dog", "chat"));
  // The imported links were a work store under the run prefix, removed.
  EXPECT_FALSE(std::filesystem::exists(*g.path + "_align.dat"));
  // Without an importer a cesAlign file gives nothing to learn.
  EXPECT_FALSE(calcCoocTrad(g, etat, c));
}

TEST_F(Apprentissage, SansStoresOuvertsRienNestAppris) {
  fermerStopList(g, etat);
  EXPECT_FALSE(apprendreCouple(g, etat, 1, mots({"cat"}), mots({"chat"})));
  CorpusAppris c;
  test::ecrireFichier("corpus.txt", "a\nb\n");
  c.alignFile = "corpus.txt";
  c.alignFormat = std::string(kFormatLignesAlignees);
  EXPECT_FALSE(calcCoocTrad(g, etat, c));
}

}  // namespace
}  // namespace brivel
