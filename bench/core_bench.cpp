// The core's own cost, apart from Node-API: run_parser on long lines.

#include <benchmark/benchmark.h>

#include <string>

#include "argline/run_parser.hpp"

namespace {

argline::ParserConfig standard_config() {
  return {{{"target"}, {"dir"}}, {"--", "-"}, {"=", ":"}, {{"\"", "\""}, {"'", "'"}}};
}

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

void run(benchmark::State& state, const std::string& text) {
  const argline::ParserConfig config = standard_config();
  for (auto _ : state) {
    // Copies of the inputs are part of a call's cost at the boundary too.
    auto values = argline::run_parser(text, config);
    benchmark::DoNotOptimize(values);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_line_64KiB(benchmark::State& state) { run(state, long_line(64 * 1024)); }
void BM_line_4MiB(benchmark::State& state) { run(state, long_line(4 * 1024 * 1024)); }
void BM_2000_options(benchmark::State& state) { run(state, many_options(2000)); }

BENCHMARK(BM_line_64KiB);
BENCHMARK(BM_line_4MiB);
BENCHMARK(BM_2000_options);

}  // namespace

BENCHMARK_MAIN();
