// The core's own cost, apart from Node-API: run_parser on long lines, and
// beside it the floor of any split of the same text, a bare SSE2 split that
// only finds where the tokens start and end; and on short lines, a
// configuration read on every call against one compiled once.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "argline/compiled_config.hpp"
#include "argline/run_parser.hpp"

namespace {

double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

argline::ParserConfig standard_config() {
  return {{{"target"}, {"dir"}}, {"--", "-"}, {"=", ":"}, {{"\"", "\""}, {"'", "'"}}};
}

// The JavaScript benchmark's wide configuration: every list 30 entries
// long, the ones that match last.
argline::ParserConfig wide_config() {
  argline::ParserConfig config{{{"target"}, {"dir"}}, {}, {}, {}};
  for (int i = 0; i < 29; ++i) {
    const std::string n = std::to_string(i);
    config.prefixes.push_back("+" + n + "+");
    config.separators.push_back("~" + n + "~");
    config.quotes.push_back({"<" + n, n + ">"});
  }
  config.prefixes.push_back("--");
  config.separators.push_back("=");
  config.quotes.push_back({"\"", "\""});
  return config;
}

// The JavaScript benchmark's short line: what a call costs besides its
// tokens.
const std::string kShortLine = "build \"my app\" --mode=release -j:4 'src dir' --verbose";

// The same repeating mix of tokens as the JavaScript benchmark's long lines.
std::string long_line(std::size_t bytes) {
  const std::string unit =
      "--key=value \"quoted text here\" plain --flag -x:1 word \xC3\xBC"
      "ber ";
  std::string line;
  while (line.size() < bytes) line += unit;
  line.resize(bytes);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string many_options(int count) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    line += "--opt" + std::to_string(i) + "=v" + std::to_string(i) + " ";
  }
  line.pop_back();
  return line;
}

void run(benchmark::State& state, const std::string& text,
         const argline::ParserConfig& config = standard_config()) {
  for (auto _ : state) {
    // Copies of the inputs are part of a call's cost at the boundary too.
    auto values = argline::run_parser(text, config);
    benchmark::DoNotOptimize(values);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// The same parse with the configuration compiled once, before the loop, as
// a caller that keeps it does; the text is only viewed.
void run_compiled(benchmark::State& state, const std::string& text,
                  const argline::ParserConfig& config) {
  const argline::CompiledConfig compiled = argline::compile(config);
  for (auto _ : state) {
    auto values = argline::run_parser(text, compiled);
    benchmark::DoNotOptimize(values);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

#if defined(__SSE2__)
// Compares 16 bytes at a time with the space and the two quote bytes, then
// visits each set bit, as the first stage of a SIMD JSON parser does: the
// token boundaries and no more. Gives the number of non-empty stretches
// between them and their total length, so that nothing is optimised away.
std::uint64_t bare_split(const std::string& text) {
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i double_quote = _mm_set1_epi8('"');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t start = 0;
  std::uint64_t tokens = 0;
  std::uint64_t token_bytes = 0;
  auto boundary = [&](std::size_t at) {
    if (at > start) {
      ++tokens;
      token_bytes += at - start;
    }
    start = at + 1;
  };
  std::size_t at = 0;
  for (; at + 16 <= size; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    auto bits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, space), _mm_cmpeq_epi8(block, double_quote)),
                     _mm_cmpeq_epi8(block, apostrophe))));
    while (bits != 0) {
      boundary(at + static_cast<std::size_t>(std::countr_zero(bits)));
      bits &= bits - 1;
    }
  }
  for (; at < size; ++at) {
    if (data[at] == ' ' || data[at] == '"' || data[at] == '\'') boundary(at);
  }
  boundary(size);
  return tokens << 32 ^ token_bytes;
}

void BM_bare_split_4MiB(benchmark::State& state) {
  const std::string text = long_line(4 * 1024 * 1024);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bare_split(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_bare_split_4MiB)->ComputeStatistics("min", fastest);
#endif

// The text and configuration moved in, as the addon hands them over: the
// parse alone, without copying 4 MiB first.
void BM_line_4MiB_moved(benchmark::State& state) {
  const std::string text = long_line(4 * 1024 * 1024);
  const argline::ParserConfig config = standard_config();
  for (auto _ : state) {
    state.PauseTiming();
    std::string text_copy = text;
    argline::ParserConfig config_copy = config;
    state.ResumeTiming();
    auto values = argline::run_parser(std::move(text_copy), std::move(config_copy));
    benchmark::DoNotOptimize(values);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_short_line(benchmark::State& state) { run(state, kShortLine); }
void BM_short_line_compiled(benchmark::State& state) {
  run_compiled(state, kShortLine, standard_config());
}
void BM_short_line_30x30x30(benchmark::State& state) {
  run(state, kShortLine, wide_config());
}
void BM_short_line_30x30x30_compiled(benchmark::State& state) {
  run_compiled(state, kShortLine, wide_config());
}
void BM_line_64KiB(benchmark::State& state) { run(state, long_line(64 * 1024)); }
void BM_line_4MiB(benchmark::State& state) { run(state, long_line(4 * 1024 * 1024)); }
void BM_2000_options(benchmark::State& state) { run(state, many_options(2000)); }

BENCHMARK(BM_short_line);
BENCHMARK(BM_short_line_compiled);
BENCHMARK(BM_short_line_30x30x30);
BENCHMARK(BM_short_line_30x30x30_compiled);
BENCHMARK(BM_line_64KiB);
// On a shared machine the fastest of several interleaved repetitions is
// the fairest figure to set beside the split's (read its time: the rate on
// the "min" line is the lowest rate, not the fastest run's):
//   --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
BENCHMARK(BM_line_4MiB)->ComputeStatistics("min", fastest);
BENCHMARK(BM_line_4MiB_moved)->ComputeStatistics("min", fastest);
BENCHMARK(BM_2000_options);

}  // namespace

BENCHMARK_MAIN();
