/*
 * Pins down the list functions on small literal lists: joining, membership, deletion, indexing,
 * length, reversal, prefixes, stacks, capped lists, duplicates and conversions. Results are
 * compared whole, so order and repeated elements count. Where an operation can fail, its result is
 * an optional, and the tests keep a failure apart from a valid empty list.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/listes.h"

using namespace brivel;
using store::Ref;

namespace {
listeref refs(std::initializer_list<std::uint64_t> ids) {
  listeref out;
  for (auto id : ids) out.push_back(Ref{id});
  return out;
}
}  // namespace

TEST(Lists, AppendKeepsOrder) {
  EXPECT_EQ(unifieLC({"a"}, {"b", "c"}), (listechaine{"a", "b", "c"}));
  EXPECT_EQ(unifieLE({}, {}), listeentier{});
  EXPECT_EQ(unifieLR(refs({1}), {}), refs({1}));
  EXPECT_EQ(unifieLLR({refs({1})}, {refs({2, 3})}), (listelister{refs({1}), refs({2, 3})}));
  EXPECT_EQ(unifieLKR({{"k", Ref{1}}}, {{"j", Ref{2}}}), (listekr{{"k", Ref{1}}, {"j", Ref{2}}}));
  const Token a{{"orth", "a"}}, b{{"orth", "b"}};
  EXPECT_EQ(unifieLToken({a}, {b, a}), (listetoken{a, b, a}));
  const corr c1{0.5, "mot", Ref{1}}, c2{-1.0, "", Ref{2}};
  EXPECT_EQ(unifieLCorr({c1}, {c2, c1}), (listecorr{c1, c2, c1}));
  EXPECT_EQ(unifieCellCorresp({{Ref{1}, Ref{2}}}, {{Ref{3}, Ref{4}}}),
            (cellcorresp{{Ref{1}, Ref{2}}, {Ref{3}, Ref{4}}}));
  const co2 k1{Ref{1}, Ref{2}, 1, 2, 3, 4, 5}, k2{Ref{3}, Ref{4}, 0, 0, 0, 0, 0.5};
  EXPECT_EQ(unifieCellCorresp2({k1}, {k2}), (cellcorresp2{k1, k2}));
  EXPECT_EQ(unifieCellCorresp2({}, {}), cellcorresp2{});
  EXPECT_EQ(unifie(listechar{'a'}, listechar{'\0', '\xC3'}), (listechar{'a', '\0', '\xC3'}));
}

TEST(Lists, MembershipIsCaseSignificant) {
  const listechaine l = {"A", "a"};
  EXPECT_TRUE(membreLC("a", l));
  EXPECT_FALSE(membreLC("b", l));
  EXPECT_FALSE(membreLC("a", {}));
  // These are the UTF-8 bytes of É and é; they differ in the second byte, so a search for one does
  // not find the other.
  EXPECT_FALSE(membreLC("\xC3\x89", {"\xC3\xA9"}));
  EXPECT_TRUE(non_appartientC("b", l));
  EXPECT_FALSE(non_appartientC("A", l));
  EXPECT_TRUE(non_appartientC("x", {}));
  EXPECT_TRUE(membreLE(3, {1, 3}));
  EXPECT_TRUE(non_appartientE(2, {1, 3}));
  EXPECT_TRUE(membreLR(Ref{5}, refs({4, 5})));
  EXPECT_TRUE(non_appartientR(Ref{6}, refs({4, 5})));
  // The tokens differ only in esp, so a match must compare that field too and not just orth.
  const Token t{{"orth", "a"}, {"esp", " "}}, u{{"orth", "a"}, {"esp", ""}};
  EXPECT_TRUE(membre(t, listetoken{u, t}));
  EXPECT_FALSE(membre(t, listetoken{u}));
  EXPECT_TRUE(membreLChar('a', {'A', 'a'}));
  EXPECT_FALSE(membreLChar('b', {'A', 'a'}));
  EXPECT_FALSE(membreLChar('a', {}));
  EXPECT_TRUE(membreLChar('\xA4', {'\xC2', '\xA4'}));
}

TEST(Lists, DeletionFamilies) {
  // First occurrence, every occurrence, and one occurrence per element given.
  EXPECT_EQ(supprLE(2, {2, 1, 2}), (listeentier{1, 2}));
  // supprLR1 removes the first match and keeps later ones; supprLR removes them all.
  EXPECT_EQ(supprLR1(Ref{2}, refs({2, 1, 2})), refs({1, 2}));
  EXPECT_EQ(supprLR(Ref{2}, refs({2, 1, 2})), refs({1}));
  // Each element given takes away one occurrence: two 2s clear both from 2, 1, 2, while a single 2
  // leaves the last. residu works the same way and ignores a third 2 that finds nothing left.
  EXPECT_EQ(supprListeRef(refs({2, 2}), refs({2, 1, 2})), refs({1}));
  EXPECT_EQ(supprListeRef(refs({2}), refs({2, 1, 2})), refs({1, 2}));
  EXPECT_EQ(residu(refs({2, 2, 2}), refs({2, 1, 2})), refs({1}));
  // Here one element given is enough to remove all of its occurrences.
  EXPECT_EQ(supprLLR(refs({2}), refs({2, 1, 2})), refs({1}));
  EXPECT_EQ(supprLLR(refs({1, 2}), refs({2, 1, 3, 2})), refs({3}));
  EXPECT_EQ(suppr("a", {"b", "a", "a"}), (listechaine{"b", "a"}));
  // Nothing to delete: the list comes back whole.
  EXPECT_EQ(supprLE(9, {2, 1}), (listeentier{2, 1}));
  EXPECT_EQ(supprLR(Ref{9}, refs({2, 1})), refs({2, 1}));
  EXPECT_EQ(supprListeRef(refs({9}), {}), listeref{});

  // A pair goes when the reference is on either of its sides; only the first.
  const co p12{Ref{1}, Ref{2}}, p23{Ref{2}, Ref{3}}, p31{Ref{3}, Ref{1}};
  struct Case {
    std::uint64_t x;
    cellcorresp in, out;
  };
  const std::vector<Case> cases = {
      {1, {p12, p23, p31}, {p23, p31}},
      {2, {p12, p23, p31}, {p23, p31}},
      {3, {p12, p23, p31}, {p12, p31}},  // second side of p23 before first side of p31
      {4, {p12, p23}, {p12, p23}},
      {1, {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(supprRefCorr(Ref{c.x}, c.in), c.out) << c.x << "/" << c.in.size();
}

TEST(Lists, IndexFromZero) {
  // An index outside the list, negative ones included, gives no value. Removing the only element
  // is still a success and gives an empty list.
  EXPECT_EQ(iemeElt(0, listeentier{7}), 7u);
  EXPECT_FALSE(iemeElt(1, listeentier{7}).has_value());
  EXPECT_FALSE(iemeElt(-1, listeentier{7}).has_value());
  EXPECT_FALSE(iemeElt(0, listeentier{}).has_value());
  EXPECT_EQ(supprIemeElt(1, listeentier{7, 8, 9}), (listeentier{7, 9}));
  EXPECT_EQ(supprIemeElt(0, listeentier{7}), listeentier{});
  EXPECT_FALSE(supprIemeElt(3, listeentier{7, 8, 9}).has_value());
  EXPECT_FALSE(supprIemeElt(-1, listeentier{7}).has_value());
}

TEST(Lists, LengthComputingAndChecking) {
  // With a second argument these functions check a length and answer yes or no; with the list
  // alone they return it.
  EXPECT_TRUE(longueurLC_1({}, 0));
  EXPECT_FALSE(longueurLC_1({"x"}, 0));
  EXPECT_TRUE(longueurLC({"x"}, 1));
  EXPECT_EQ(longueurLC({"x", "y"}), 2u);
  EXPECT_EQ(longueurLC_0({}), 0u);
  EXPECT_EQ(longueurLE({1, 2, 3}), 3u);
  EXPECT_EQ(longueurLR(refs({1})), 1u);
  EXPECT_TRUE(longueurLLR({{}, {}}, 2));
  EXPECT_EQ(longueurLCorr({{1.0, "a", Ref{1}}, {2.0, "b", Ref{2}}}), 2u);
  EXPECT_TRUE(longueurLCorr({}, 0));
  EXPECT_FALSE(longueurLCorr({{1.0, "a", Ref{1}}}, 0));
  EXPECT_EQ(longueurLCorr2({co2{}, co2{}, co2{}}), 3u);
  EXPECT_TRUE(longueurLCorr2({co2{}}, 1));
  EXPECT_EQ(longueurLM(listeref(4)), 4u);
  EXPECT_TRUE(longueurLM(listechaine{}, 0));
  EXPECT_FALSE(longueurLM(listechaine{"x"}, 2));
  EXPECT_EQ(nbCouples(listeentier{}), 0);
  EXPECT_EQ(nbCouples(listeentier(65537, 1)), 1);  // modulo 65536
}

TEST(Lists, ReverseWithAccumulator) {
  EXPECT_EQ(reverseLE({1, 2, 3}, {9}), (listeentier{3, 2, 1, 9}));
  EXPECT_EQ(reverseLE({}, {9}), (listeentier{9}));
  EXPECT_EQ(reverseR(refs({1, 2})), refs({2, 1}));
  EXPECT_EQ(reverse(listechaine{"a", "b"}), (listechaine{"b", "a"}));
}

TEST(Lists, PrefixesAndRuns) {
  EXPECT_EQ(subListeR(refs({1, 2, 3}), refs({1, 2})), refs({3}));
  EXPECT_EQ(subListeR(refs({1, 2}), {}), refs({1, 2}));
  // The second list must be a prefix of the first; when it is not, or is longer, there is no
  // result rather than an unchanged list.
  EXPECT_FALSE(subListeR(refs({1, 2}), refs({2})).has_value());
  EXPECT_FALSE(subListeR(refs({1}), refs({1, 2})).has_value());
  // The arguments come the other way round from subListeR: prefix first, then the whole list.
  EXPECT_EQ(frontSynt({4}, {4, 5}), (listeentier{5}));
  EXPECT_FALSE(frontSynt({5}, {4, 5}).has_value());

  // The elements must stand side by side. The 2 at index 1 is followed by 4, so the search goes on
  // to the 2, 3 at indexes 3 and 4 and removes those.
  EXPECT_EQ(supprListeForme(listeentier{2, 3}, listeentier{1, 2, 4, 2, 3, 5}),
            (listeentier{1, 2, 4, 5}));
  EXPECT_FALSE(supprListeForme(listeentier{2, 6}, listeentier{1, 2, 4, 2, 3, 5}).has_value());
  EXPECT_FALSE(supprListeForme(listeentier{}, listeentier{1}).has_value());
  // Only the first run goes.
  EXPECT_EQ(supprListeForme(listechaine{"a", "b"}, listechaine{"a", "b", "a", "b"}),
            (listechaine{"a", "b"}));
  // A failed try must resume one place further, not after the elements already compared: the run
  // 1, 1, 2 fails at index 0 and matches at index 1, leaving the first 1.
  EXPECT_EQ(supprListeForme(listeentier{1, 1, 2}, listeentier{1, 1, 1, 2}), (listeentier{1}));

  const listechaine a = {"a"};
  // The two functions differ at the limits. backListe returns an empty list when asked to drop
  // more than there is, and the whole list for a negative count; supprnFirst gives no result in
  // both cases.
  EXPECT_EQ(backListe(2, a), listechaine{});
  EXPECT_FALSE(supprnFirst(2, a).has_value());
  EXPECT_EQ(backListe(0, a), a);
  EXPECT_EQ(supprnFirst(0, a), a);
  EXPECT_EQ(backListe(-3, a), a);
  EXPECT_FALSE(supprnFirst(-1, a).has_value());
  EXPECT_EQ(supprnFirst(1, a), listechaine{});
  EXPECT_EQ(backListe(1, listechaine{"a", "b", "c"}), (listechaine{"b", "c"}));
}

TEST(Lists, StackAndBoundedQueue) {
  EXPECT_EQ(push(listechaine{"a"}, std::string("b")), (listechaine{"a", "b"}));
  auto p1 = pop(listechaine{"a"});
  ASSERT_TRUE(p1);
  EXPECT_EQ(p1->first, listechaine{});
  EXPECT_EQ(p1->second, "a");
  auto p3 = pop(listechaine{"a", "b", "c"});
  ASSERT_TRUE(p3);
  EXPECT_EQ(p3->first, (listechaine{"a", "b"}));
  EXPECT_EQ(p3->second, "c");
  EXPECT_FALSE(pop(listechaine{}).has_value());

  struct Case {
    std::uint16_t max;
    listechaine in;
    std::optional<listechaine> out;
  };
  // The new element goes in front, and the last one is dropped when the list already holds max
  // elements or more. With max 3, two elements grow to three, three stay three, and four stay
  // four. An empty list with max 0 fails, as a drop is due and impossible.
  const std::vector<Case> cases = {
      {3, {"a", "b"}, listechaine{"x", "a", "b"}},
      {3, {"a", "b", "c"}, listechaine{"x", "a", "b"}},
      {3, {"a", "b", "c", "d"}, listechaine{"x", "a", "b", "c"}},  // one dropped per call
      {3, {}, listechaine{"x"}},
      {1, {"a"}, listechaine{"x"}},
      {0, {"a"}, listechaine{"x"}},
      {0, {}, std::nullopt},  // no last element to drop
  };
  for (const auto& c : cases)
    EXPECT_EQ(unShiftLifoAvecMax(c.max, std::string("x"), c.in), c.out) << c.max << "/" << c.in.size();
}

TEST(Lists, CappedInsertion) {
  // The cap of 5000 is judged on the count passed in, not on the list's own length, so a caller
  // must hand back the count it last received. Here two elements with a count of 4999 still accept
  // one more; with 5000 the list comes back unchanged.
  listeentier l = {1, 2};
  auto r = ajouteLE(9, l, 4999);
  EXPECT_EQ(r.liste, (listeentier{9, 1, 2}));
  EXPECT_EQ(r.compte, 5000);
  auto full = ajouteLE(9, l, 5000);
  EXPECT_EQ(full.liste, l);
  EXPECT_EQ(full.compte, 5000);
  // Kept at 5000 elements, newest first.
  ListeCompte acc{{}, 0};
  // Values 0 to 4999 are accepted and 5000 to 5002 refused, so the front holds 4999 and the back
  // still holds 0.
  for (std::uint32_t i = 0; i < 5003; ++i) acc = ajouteLE(i, acc.liste, acc.compte);
  EXPECT_EQ(acc.liste.size(), 5000u);
  EXPECT_EQ(acc.compte, 5000);
  EXPECT_EQ(acc.liste.front(), 4999u);
  EXPECT_EQ(acc.liste.back(), 0u);
}

TEST(Lists, Duplicates) {
  // The last occurrence of each reference is the one kept: 1, 2, 1, 3, 2 gives 1, 3, 2.
  EXPECT_EQ(deleteRepeatLR(refs({1, 2, 1, 3, 2})), refs({1, 3, 2}));
  EXPECT_EQ(deleteRepeatLR({}), listeref{});
  EXPECT_EQ(deleteRepeatLR(refs({4, 4, 4})), refs({4}));
  EXPECT_EQ(deleteRepeatLR(refs({3, 2, 1})), refs({3, 2, 1}));
  // Only neighbouring repeats are merged, so the 1 after the 2 survives.
  EXPECT_EQ(supprDoublonsLE({1, 1, 2, 1}), (listeentier{1, 2, 1}));
  EXPECT_EQ(supprDoublonsLE({1, 1, 2, 2, 2, 3}), (listeentier{1, 2, 3}));
  EXPECT_EQ(supprDoublonsLE({}), listeentier{});
}

TEST(Lists, Conversions) {
  // Each string is followed by a space, the last one included, whereas listeNum_str puts commas
  // only between numbers.
  EXPECT_EQ(listeChaine_message({"a", "b"}), "a b ");
  EXPECT_EQ(listeChaine_message({}), "");
  EXPECT_EQ(listeNum_str({1, 2, 3}), "1,2,3");
  EXPECT_EQ(listeNum_str({7}), "7");
  EXPECT_EQ(listeNum_str({}), "");
  EXPECT_EQ(listeNum_str({4294967295u, 0}), "4294967295,0");
  EXPECT_EQ(listeNombres_listeChaine({1.0, 0.5, 1.0 / 3, 1234567.0, -2.0}),
            (listechaine{"1", "0.5", "0.333333", "1.23457e+06", "-2"}));
}

TEST(Lists, MembersOfPairs) {
  const cellcorresp paires = {{Ref{1}, Ref{2}}, {Ref{3}, Ref{4}}, {Ref{1}, Ref{5}}};
  const auto [premiers, seconds] = listeCo_listeRef1listeRef2(paires);
  // Order and repeats are kept, so the same position in both lists still refers to the same pair.
  EXPECT_EQ(premiers, refs({1, 3, 1}));
  EXPECT_EQ(seconds, refs({2, 4, 5}));
  EXPECT_EQ(listeMembres1(paires), refs({1, 3, 1}));
  EXPECT_EQ(listeMembres2(paires), refs({2, 4, 5}));
  const auto vides = listeCo_listeRef1listeRef2({});
  EXPECT_TRUE(vides.first.empty() && vides.second.empty());
  // Any two-field pair: the fields keep their own types.
  const listekr cles = {{"k", Ref{7}}, {"j", Ref{8}}};
  EXPECT_EQ(listeMembres1(cles), (listechaine{"k", "j"}));
  EXPECT_EQ(listeMembres2(cles), refs({7, 8}));
  const std::vector<std::pair<std::uint32_t, std::string>> nombres = {{1, "un"}, {2, "deux"}};
  EXPECT_EQ(listeMembres1(nombres), (listeentier{1, 2}));
  EXPECT_EQ(listeMembres2(nombres), (listechaine{"un", "deux"}));
}
