// The record store under its hot patterns: the best-path table of the
// alignment search (one small record and one 16-character key per cell, then
// eight predecessor look-ups per cell), and the token store (a type record
// read, updated and rewritten at every occurrence of a word).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "foundation/store.h"

namespace bench_store {

struct Cell {
  std::uint8_t t = 0;
  std::uint8_t tprev = 0;
  double dist = 0;
};
BRIVEL_RECORD(Cell, "che", t, tprev, dist)

struct TokenType {
  std::string forme, key, code;
  std::uint16_t nbOcc = 0;
  std::vector<std::uint32_t> occ;
};
BRIVEL_RECORD(TokenType, "t", forme, key, code, nbOcc, occ)

}  // namespace bench_store

namespace {

using namespace brivel::store;
using bench_store::Cell;
using bench_store::TokenType;

// The 16-character key of cell (i, j): both numbers on 8 zero-padded digits
// (from a table, as the store is what is measured here).
struct Digits {
  std::vector<char> t;
  Digits() : t(8 * 1100000) {
    for (std::uint32_t n = 0; n < 1100000; ++n) {
      std::uint32_t v = n;
      for (int k = 7; k >= 0; --k, v /= 10) t[8 * n + k] = char('0' + v % 10);
    }
  }
};
const Digits& digits() {
  static const Digits d;
  return d;
}
void cellKey(char* out, std::uint32_t i, std::uint32_t j) {
  const char* t = digits().t.data();
  std::memcpy(out, t + 8 * std::size_t(i), 8);
  std::memcpy(out + 8, t + 8 * std::size_t(j), 8);
}

// A band of 200 cells round the diagonal, 5000 rows: 1,000,000 cells, stored
// row by row, then each cell's eight predecessors looked up and read.
void BM_BestPathTable(benchmark::State& state) {
  constexpr std::uint32_t kRows = 5000, kHalf = 100;
  digits();
  for (auto _ : state) {
    StoreSystem sys;
    Store& s = sys.create("dbchemin", "_Chemin", Place::in_ems);
    Index& idx = s.createIndex("index", 16, 4);
    char key[16];
    std::size_t cells = 0;
    for (std::uint32_t i = 0; i < kRows; ++i) {
      for (std::uint32_t j = i < kHalf ? 0 : i - kHalf; j < i + kHalf; ++j) {
        Ref r = s.insertEnd("", Cell{std::uint8_t(j % 9), std::uint8_t(i % 9), double(i + j)});
        cellKey(key, i, j);
        idx.insert(std::string_view(key, 16), r);
        ++cells;
      }
    }
    static const int di[8] = {1, 2, 1, 0, 1, 2, 3, 1}, dj[8] = {1, 1, 2, 1, 0, 2, 1, 3};
    std::size_t found = 0, searches = 0;
    double sum = 0;
    for (std::uint32_t i = 0; i < kRows; ++i) {
      for (std::uint32_t j = i < kHalf ? 0 : i - kHalf; j < i + kHalf; ++j) {
        for (int p = 0; p < 8; ++p) {
          if (i < std::uint32_t(di[p]) || j < std::uint32_t(dj[p])) continue;
          cellKey(key, i - std::uint32_t(di[p]), j - std::uint32_t(dj[p]));
          ++searches;
          if (auto r = idx.search(std::string_view(key, 16))) {
            sum += s.read<Cell>(*r).dist;
            ++found;
          }
        }
      }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["cells"] = double(cells);
    state.counters["searches"] = double(searches);
    state.counters["found"] = double(found);
  }
}
BENCHMARK(BM_BestPathTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// Word occurrences of a book: 200,000 over a vocabulary of 20,000 types with
// Zipf frequencies, each looked up by its key, read, given one more occurrence
// (kept for the first 5000 only, newest first) and replaced.
void BM_TokenStore(benchmark::State& state) {
  constexpr int kTypes = 20000, kOccurrences = 200000;
  std::mt19937 rng(7);
  std::vector<double> cdf(kTypes);
  double total = 0;
  for (int k = 0; k < kTypes; ++k) cdf[k] = total += 1.0 / (k + 1);
  std::vector<int> text(kOccurrences);
  for (int& w : text) {
    double u = std::uniform_real_distribution<double>(0, total)(rng);
    w = int(std::lower_bound(cdf.begin(), cdf.end(), u) - cdf.begin());
  }
  std::vector<std::string> forms(kTypes);
  for (int k = 0; k < kTypes; ++k) forms[k] = "form" + std::to_string(k * 7919 % 100003);
  for (auto _ : state) {
    StoreSystem sys;
    Store& s = sys.create("dbtoken", "_Token", Place::in_ems);
    Index& idx = s.createIndex("index1", 20, 4);
    std::uint32_t seg = 1;
    for (int n = 0; n < kOccurrences; ++n) {
      const std::string& f = forms[text[n]];
      if (n % 20 == 0) ++seg;
      if (auto r = idx.search(f)) {
        TokenType t = s.read<TokenType>(*r);
        if (t.nbOcc < 5000) t.occ.insert(t.occ.begin(), seg);
        ++t.nbOcc;
        t.forme = f;
        s.replace(*r, t);
      } else {
        idx.insert(f, s.insertFront("", TokenType{f, f, "AAA", 1, {seg}}));
      }
    }
    state.counters["types"] = double(s.chainSize(""));
  }
}
BENCHMARK(BM_TokenStore)->Unit(benchmark::kMillisecond)->Iterations(3);

// One record growing to the 5000 kept occurrences and then rewritten at each
// further occurrence: 200,000 cycles, the worst a single type can cost.
void BM_GrowingRecord(benchmark::State& state) {
  for (auto _ : state) {
    StoreSystem sys;
    Store& s = sys.create("dbtoken", "_Token", Place::in_ems);
    Ref r = s.insertFront("", TokenType{"de", "de", "AAB", 0, {}});
    for (std::uint32_t n = 0; n < 200000; ++n) {
      TokenType t = s.read<TokenType>(r);
      if (t.nbOcc < 5000) t.occ.insert(t.occ.begin(), n / 20);
      ++t.nbOcc;
      s.replace(r, t);
    }
    benchmark::DoNotOptimize(s.encoded(r).size());
  }
}
BENCHMARK(BM_GrowingRecord)->Unit(benchmark::kMillisecond)->Iterations(3);

// Memory taken per small record beyond its own bytes (1,000,000 cells, no
// index), and per index entry of a 16-byte key.
std::size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void BM_RecordMemory(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t before = heapInUse();
    StoreSystem sys;
    Store& s = sys.create("db", "m", Place::in_ems);
    std::size_t recordBytes = Store::encode(Cell{1, 2, 3.0}).size();
    for (std::uint32_t i = 0; i < 1000000; ++i) s.insertEnd("", Cell{1, 2, double(i)});
    std::size_t records = heapInUse();
    Index& idx = s.createIndex("index", 16, 4);
    char key[16];
    for (auto r = s.first(""); r; r = s.next(*r)) {
      cellKey(key, std::uint32_t(r->id / 200), std::uint32_t(r->id % 200));
      idx.insert(std::string_view(key, 16), *r);
    }
    std::size_t indexed = heapInUse();
    state.counters["record_bytes"] = double(recordBytes);
    state.counters["overhead_per_record"] = double(records - before) / 1e6 - double(recordBytes);
    state.counters["bytes_per_index_entry"] = double(indexed - records) / 1e6;
  }
}
BENCHMARK(BM_RecordMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Saving and loading the best-path table's store file.
void BM_SaveAndLoad(benchmark::State& state) {
  StoreSystem sys;
  std::string path = "/tmp/brivel-store-bench-" + std::to_string(std::random_device{}()) + ".dat";
  {
    Store& s = sys.create("db", path, Place::in_file);
    Index& idx = s.createIndex("index", 16, 4);
    char key[16];
    for (std::uint32_t i = 0; i < 1000000; ++i) {
      Ref r = s.insertEnd("", Cell{1, 2, double(i)});
      cellKey(key, i / 200, i % 200);
      idx.insert(std::string_view(key, 16), r);
    }
  }
  for (auto _ : state) {
    sys.close("db");
    sys.open("db", path, Place::in_file).insertEnd("", std::uint32_t{1});
  }
  sys.close("db");
  std::remove(path.c_str());
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
