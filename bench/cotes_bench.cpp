// Cost of the link-side helpers over a book-sized text: every segment of a
// 10,000-sentence text taken as the side of a 1-1 link (and as pairs of
// consecutive segments), as the alignment engine and the export take them.
// The full-record read is the baseline that the partial reads replace.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "document/cotes.h"
#include "document/entrees.h"
#include "document/stores.h"
#include "foundation/codes.h"
#include "foundation/listetoken.h"
#include "foundation/log.h"

namespace {

using namespace brivel;

constexpr std::uint32_t kPhrases = 10000;

std::string livre() {
  static const char* mots[] = {"Emma", "regardait", "la", "campagne", "par", "la", "fenêtre", "de",
                               "sa", "chambre", "tandis", "que", "Charles", "parlait", "au",
                               "pharmacien", "du", "bourg", "et", "de", "ses", "malades"};
  std::string t;
  std::uint32_t k = 0;
  for (std::uint32_t p = 0; p < kPhrases; ++p) {
    // Sentences have 8 to 24 words, 16 on average, in a cycle of 17 lengths. The 10,000 sentences
    // hold 159,974 words in all.
    const std::uint32_t n = 8 + p % 17;
    for (std::uint32_t i = 0; i < n; ++i) {
      // The 22 must stay equal to the number of words in the list above. The counter k is not
      // reset between sentences, so they start at different words: the first runs from "Emma" to
      // "de", the second begins with "sa".
      t += mots[k++ % 22];
      t += i + 1 == n ? ". " : " ";
    }
  }
  return t;
}

// Text 1 read through the recorders and reopened as dbsegment1/dbtoken1.
struct Livre {
  // The constructor needs its order: create the stores and hand their indexes to the reading
  // state, zero the counters, set the segmentation defaults, record, complete, close, and only
  // then reopen. The benchmarks afterwards only read.
  EtatFondation g;
  Textes textes = nouveauxTextes();
  Livre() {
    openLog(g);
    EtatEntree e;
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
    // The text is cut into sentences with the defaults asserted just above, then recorded through
    // the indexes held in e.
    enregistrerlisteseg(g, e, bloc_listeSegment(e, livre()));
    completerDbSegment(seg, is, *e.nbseg, *e.nbocc);
    completerDbToken(g, e, *e.nbtok, *e.nbocc);
    // The stores are closed under their recording names before the same two files are opened as
    // dbtoken1 and dbsegment1, the names used for side 1.
    g.stores.close(kDbToken);
    g.stores.close(kDbSegment);
    store::Store& t1 = g.stores.open("dbtoken1", "_Token1.dat", store::Place::in_ems);
    textes[0].treetokkey = ouvrirIndexToken(t1).key;
    store::Store& s1 = g.stores.open("dbsegment1", "_Segment1.dat", store::Place::in_ems);
    textes[0].treesegnum = ouvrirIndexSegment(s1).num;
    // The number of segments really recorded, not kPhrases, bounds the loops below, so each number
    // from 1 to n has a record.
    n = *e.nbseg;
  }
  ~Livre() { closeLog(g); }
  std::uint32_t n = 0;
};

Livre& livreOuvert() {
  // The book is built on the first call and then shared by all the benchmarks. They call this
  // before their timed loop, so the building is never measured.
  static std::unique_ptr<Livre> l = std::make_unique<Livre>();
  return *l;
}

void BM_RefsNbCar_OneSegment(benchmark::State& st) {
  Livre& l = livreOuvert();
  for (auto _ : st)
    for (std::uint32_t k = 1; k <= l.n; ++k)
      benchmark::DoNotOptimize(listeNumSeg_listeRefTokNbCar(l.g, l.textes, {k}, 1));
  st.SetItemsProcessed(st.iterations() * l.n);
}
BENCHMARK(BM_RefsNbCar_OneSegment)->Unit(benchmark::kMillisecond);

void BM_RefsNbCar_TwoSegments(benchmark::State& st) {
  Livre& l = livreOuvert();
  for (auto _ : st)
    for (std::uint32_t k = 1; k < l.n; ++k)
      benchmark::DoNotOptimize(listeNumSeg_listeRefTokNbCar(l.g, l.textes, {k, k + 1}, 1));
  // The loop stops at n - 1 so that segment k + 1 exists; n segments give n - 1 pairs, and that is
  // the number of items.
  st.SetItemsProcessed(st.iterations() * (l.n - 1));
}
BENCHMARK(BM_RefsNbCar_TwoSegments)->Unit(benchmark::kMillisecond);

void BM_RefsNbCar_FullReadBaseline(benchmark::State& st) {
  Livre& l = livreOuvert();
  const store::Store& s = l.g.stores.get("dbsegment1");
  for (auto _ : st)
    for (std::uint32_t k = 1; k <= l.n; ++k) {
      // The result is used without a test because the numbers 1 to n were all recorded. The same
      // search is part of the cost in the partial reads, so the difference lies in how much of the
      // record is read.
      auto r = l.textes[0].treesegnum->search(cleNumSegment(k));
      cellsegment c = s.read<cellsegment>(*r);
      benchmark::DoNotOptimize(c.tokenRefs.data());
    }
  st.SetItemsProcessed(st.iterations() * l.n);
}
BENCHMARK(BM_RefsNbCar_FullReadBaseline)->Unit(benchmark::kMillisecond);

void BM_IdsAndText_OneSegment(benchmark::State& st) {
  Livre& l = livreOuvert();
  const store::Store& s = l.g.stores.get("dbsegment1");
  for (auto _ : st)
    for (std::uint32_t k = 1; k <= l.n; ++k) {
      benchmark::DoNotOptimize(listeNumSeg_concatListeID(l.g, s, *l.textes[0].treesegnum, {k}));
      benchmark::DoNotOptimize(listeNumSeg_concatForme(l.g, s, *l.textes[0].treesegnum, {k}));
    }
  // An item is a segment, though each one costs two calls, one for the ids and one for the text.
  st.SetItemsProcessed(st.iterations() * l.n);
}
BENCHMARK(BM_IdsAndText_OneSegment)->Unit(benchmark::kMillisecond);

void BM_Text_FullReadBaseline(benchmark::State& st) {
  Livre& l = livreOuvert();
  const store::Store& s = l.g.stores.get("dbsegment1");
  for (auto _ : st)
    for (std::uint32_t k = 1; k <= l.n; ++k) {
      auto r = l.textes[0].treesegnum->search(cleNumSegment(k));
      // Reads the whole record and joins the forms from its tokens. It gives the text only, so it
      // compares with the second call of the benchmark above, not with its full time.
      benchmark::DoNotOptimize(listeToken_concatForme(s.read<cellsegment>(*r).tokens));
    }
  st.SetItemsProcessed(st.iterations() * l.n);
}
BENCHMARK(BM_Text_FullReadBaseline)->Unit(benchmark::kMillisecond);

// One side holding the whole book: linear, not quadratic.
void BM_Text_WholeBookAsOneSide(benchmark::State& st) {
  Livre& l = livreOuvert();
  const store::Store& s = l.g.stores.get("dbsegment1");
  listeentier cote;
  // The side is built once, outside the timed loop, so a pass is a single call over all the
  // segments.
  for (std::uint32_t k = 1; k <= l.n; ++k) cote.push_back(k);
  for (auto _ : st) benchmark::DoNotOptimize(listeNumSeg_concatForme(l.g, s, *l.textes[0].treesegnum, cote));
  // Items are segments here too, so the rate can be set beside the one-segment runs: a cost
  // growing faster than the side would show as a lower rate.
  st.SetItemsProcessed(st.iterations() * l.n);
}
BENCHMARK(BM_Text_WholeBookAsOneSide)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
