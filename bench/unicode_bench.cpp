// Conversions run over whole books: measure them on a book-sized text.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/entitytable.h"
#include "foundation/unicode.h"

namespace {

// About 1 MB of French-like UTF-8 text (one accented letter in ten).
const std::string& book() {
  // Whole lines of 51 bytes are added until the size reaches 1,048,576 bytes, so no character is
  // cut: 20,561 lines, or 1,048,611 bytes.
  static const std::string text = [] {
    std::string t;
    const std::string line = "Elle \xC3\xA9tait assise \xC3\xA0 la fen\xC3\xAAtre, \xE2\x80\x94 et r\xC3\xAAvait.\n";
    while (t.size() < (1u << 20)) t += line;
    return t;
  }();
  return text;
}

void BM_Utf8ToLatin1(benchmark::State& state) {
  // The long dash of the text has no Latin-1 code, so the conversion also meets a character it
  // cannot map one to one.
  for (auto _ : state) benchmark::DoNotOptimize(brivel::strUTF82StrISO(book()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(book().size()));
}
BENCHMARK(BM_Utf8ToLatin1);

void BM_Latin1ToUtf8(benchmark::State& state) {
  // The input is converted once before timing. The rate counts these Latin-1 bytes, fewer than the
  // UTF-8 bytes of the same text.
  const std::string iso = brivel::strUTF82StrISO(book());
  for (auto _ : state) benchmark::DoNotOptimize(brivel::strISO2StrUTF8(iso));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(iso.size()));
}
BENCHMARK(BM_Latin1ToUtf8);

void BM_Utf16ToUtf8(benchmark::State& state) {
  // The rate is over the UTF-16 input, where each character of this text takes two bytes, so it
  // does not compare directly with the rates over UTF-8 bytes.
  const std::string block = brivel::strUTF82StrUni(book());
  for (auto _ : state) benchmark::DoNotOptimize(brivel::strUni2strUTF8(block));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_Utf16ToUtf8);

void BM_Utf8ToUtf16(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(brivel::strUTF82StrUni(book()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(book().size()));
}
BENCHMARK(BM_Utf8ToUtf16);

void BM_CharacterCount(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(brivel::strUTF8_len(book()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(book().size()));
}
BENCHMARK(BM_CharacterCount);

// The tokeniser's walk: one character at a time over the whole text.
void BM_FrontWalk(benchmark::State& state) {
  for (auto _ : state) {
    // A view on the shared text: each step replaces it by what remains after one character, and
    // the loop ends when no result comes back. At 45 characters a line, the walk takes 925,245
    // steps.
    std::string_view rest = book();
    std::size_t n = 0;
    while (auto s = brivel::frontstrUTF8(1, rest)) {
      rest = s->rest;
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(book().size()));
}
BENCHMARK(BM_FrontWalk);

// Markup text with an entity every few words, decoded with a small table.
void BM_Entities(benchmark::State& state) {
  // The table gets three names, while the line below also has ecirc and a numeric reference, which
  // are not among them. The decoder thus meets entities both with and without an added entry.
  brivel::EntityTable table;
  (void)table.addLine("&eacute;\t\xC3\xA9");
  (void)table.addLine("&agrave;\t\xC3\xA0");
  (void)table.addLine("&amp;\t&");
  std::string text;
  const std::string line = "Elle &eacute;tait assise &agrave; la fen&#234;tre &amp; r&ecirc;vait.\n";
  while (text.size() < (1u << 20)) text += line;
  // The table is filled once and only its address is passed, so building it is not measured.
  for (auto _ : state) benchmark::DoNotOptimize(brivel::entities2utf8(&table, text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Entities);

}  // namespace

BENCHMARK_MAIN();
