// A configuration compiled once: the same entries as run_parser with the
// configuration as given, for any number of texts, after moves, from several
// threads at once, and reading the caller's text only within its bounds.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "argline/compiled_config.hpp"
#include "argline/run_parser.hpp"
#include "argline/types.hpp"
#include "both_ways.hpp"
#include "search/utf8_structure.hpp"

namespace argline {
namespace {

using namespace std::literals;
using tests::Entries;
using tests::in_order;

// Short texts throughout, which std::string keeps inside itself: a search
// left viewing a string that was moved from sees its bytes change.
ParserConfig usual_config() {
  return {{{"file"}, {"mode"}}, {"--", "-"}, {"=", ":"}, {{"'", "'"}, {"\"", "\""}}};
}

// More than eight prefixes, separators and quote pairs, which are searched
// all at once (a trie, an automaton), with the entries that match among and
// after entries that never do.
ParserConfig wide_config() {
  ParserConfig config{{{"file"}, {"mode"}}, {}, {}, {}};
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    config.prefixes.push_back("+" + n + "+");
    config.separators.push_back("~" + n + "~");
    config.quotes.push_back({"<" + n, n + ">"});
    if (i == 5) {
      config.prefixes.push_back("--");
      config.separators.push_back(":");
      config.quotes.push_back({"'", "'"});
    }
  }
  config.prefixes.push_back("-");
  config.separators.push_back("=");
  config.quotes.push_back({"\"", "\""});
  return config;
}

// A line of `bytes` or a little more, long enough to be walked a block at a
// time, with quotations that run across blocks and text outside ASCII.
std::string long_line(std::size_t bytes) {
  const std::string unit =
      "--key=value 'quoted text here' plain --flag -x:1 +3+w~7~v <2 q 2> \xC3\xBC"
      "ber --k~1~a=b ";
  std::string line;
  while (line.size() < bytes) line += unit;
  return line;
}

// Texts for every path of a parse: short and long, options of every
// prefix and separator, quotations closed, empty and unterminated, bytes
// that are not UTF-8 (walked a character at a time), NUL bytes.
std::vector<std::string> texts() {
  std::vector<std::string> texts = {
      "",
      " ",
      "a",
      "--a=b",
      "build 'my app' --mode=release -j:4 \"src dir\" --verbose",
      "--a:b=c --c=d:e -f:g=h x y z",
      "+1+name~3~value +11+k=v --q:r~0~s -t <4 four 4> '' 'unterminated",
      "<11 a 11> <1 b 1> \"c d\" e f g --a~11~b~1~c",
      "--tag=a --tag=b --tag= --tag=\"c\" --tag=\u201Cd\u201D",
      "\xC3 a b 'c \xBC d' --\xE2\x82=1",
      "x\0y --k\0ey=v\0al '\0'"s,
      long_line(200),
      long_line(5000),
  };
  std::string invalid = long_line(300);
  invalid[150] = '\xC3';  // no block walk for this one
  texts.push_back(invalid);
  return texts;
}

// What run_parser with the configuration as given stores for each text.
std::vector<Entries> as_given(const std::vector<std::string>& lines,
                              const ParserConfig& config) {
  std::vector<Entries> entries;
  for (const std::string& line : lines) {
    entries.push_back(in_order(run_parser(line, config)));
  }
  return entries;
}

TEST(CompiledConfig, OneCompiledConfigParsesManyTexts) {
  const std::vector<std::string> lines = texts();
  ASSERT_TRUE(utf8::walks_lead_to_lead(lines.at(lines.size() - 2)));
  ASSERT_FALSE(utf8::walks_lead_to_lead(lines.back()));
  for (const ParserConfig& config : {usual_config(), wide_config()}) {
    SCOPED_TRACE(::testing::Message() << config.prefixes.size() << " prefixes");
    const std::vector<Entries> expected = as_given(lines, config);

    const CompiledConfig compiled = compile(config);
    // Forward, then backward: no parse leaves anything behind for the next.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(lines[i].substr(0, 40));
      EXPECT_EQ(in_order(run_parser(lines[i], compiled)), expected[i]);
    }
    for (std::size_t i = lines.size(); i-- > 0;) {
      SCOPED_TRACE(lines[i].substr(0, 40));
      EXPECT_EQ(in_order(run_parser(lines[i], compiled)), expected[i]);
    }
  }
}

// Whether every source the map knows in `text` holds its entry's key or
// value there (a key may come from the configuration instead, an option's
// name or "__text"): a map parsed into again must know nothing of the text
// before, which a caller may well have held in the same place.
bool sources_stand_in(const ParsedValues& values, std::string_view text) {
  const std::vector<ParsedValues::Source>& sources = values.sources();
  if (sources.size() > values.size()) return false;
  auto it = values.begin();
  for (std::size_t i = 0; i < sources.size(); ++i, ++it) {
    const auto stands = [&](const char* at, const std::string& bytes) {
      if (at < text.data() || at >= text.data() + text.size()) return true;
      return bytes.size() <= static_cast<std::size_t>(text.data() + text.size() - at) &&
             std::string_view(at, bytes.size()) == bytes;
    };
    if (!stands(sources[i].key, it->first) || !stands(sources[i].value, it->second)) return false;
  }
  return true;
}

// One map parsed into again and again, in both orders, and after its room
// was handed out and given back, holds exactly each parse's entries: no
// entry, source or key table of a parse before stays. A line of many
// distinct keys makes the map build a key table.
TEST(CompiledConfig, OneMapTakesParseAfterParse) {
  std::vector<std::string> lines = texts();
  std::string many_keys;
  for (int i = 0; i < 40; ++i) many_keys += "--k" + std::to_string(i) + "=v ";
  lines.insert(lines.begin() + 3, many_keys);
  lines.push_back(many_keys);
  for (const ParserConfig& config : {usual_config(), wide_config()}) {
    SCOPED_TRACE(::testing::Message() << config.prefixes.size() << " prefixes");
    const std::vector<Entries> expected = as_given(lines, config);
    const CompiledConfig compiled = compile(config);
    ParsedValues values;
    // Every line in the same place, as the boundary holds them.
    std::string buffer;
    const auto check = [&](std::size_t i) {
      SCOPED_TRACE(lines[i].substr(0, 40));
      buffer.reserve(8192);
      buffer.assign(lines[i]);
      run_parser(buffer, compiled, values);
      EXPECT_EQ(in_order(values), expected[i]);
      EXPECT_TRUE(sources_stand_in(values, buffer));
      // Many keys are found through the table: a stale one would miss them.
      for (const auto& [key, value] : expected[i]) EXPECT_NE(values.find(key), values.end());
    };
    for (std::size_t i = 0; i < lines.size(); ++i) check(i);
    for (std::size_t i = lines.size(); i-- > 0;) {
      check(i);
      std::vector<ParsedValues::Source> sources = values.take_sources();
      values.reuse(std::move(values).release(), std::move(sources));
      EXPECT_TRUE(values.empty());
    }
  }
}

// A text is the caller's view: nothing is read past its end, and the bytes
// that follow it there change nothing. Each text is parsed once at the very
// end of an allocation of its own size (where the sanitized build reports a
// read past the end) and once followed by bytes that would change the
// entries if they were taken for part of it.
TEST(CompiledConfig, ReadsTheTextOnlyWithinItsBounds) {
  const std::string line = "a --b=c 'd e' -f:g --hh=\"i\" j --k";
  for (const ParserConfig& config : {usual_config(), wide_config()}) {
    const CompiledConfig compiled = compile(config);
    for (std::size_t size = 0; size <= line.size(); ++size) {
      const std::string text = line.substr(line.size() - size);
      SCOPED_TRACE(text);
      const Entries expected = in_order(run_parser(text, config));

      const auto exact = std::make_unique<char[]>(size);
      text.copy(exact.get(), size);
      const std::string_view at_the_end(exact.get(), size);
      EXPECT_EQ(in_order(run_parser(at_the_end, compiled)), expected);

      const std::string followed = text + "=x:y 'z --w=v";
      const std::string_view before_more = std::string_view(followed).substr(0, size);
      EXPECT_EQ(in_order(run_parser(before_more, compiled)), expected);
    }
  }
}

TEST(CompiledConfig, MovesKeepEverySearchValid) {
  const std::vector<std::string> lines = texts();
  for (const ParserConfig& config : {usual_config(), wide_config()}) {
    SCOPED_TRACE(::testing::Message() << config.prefixes.size() << " prefixes");
    const std::vector<Entries> expected = as_given(lines, config);
    auto parses_as_given = [&](const CompiledConfig& compiled) {
      EXPECT_EQ(compiled.config().prefixes, config.prefixes);
      EXPECT_EQ(compiled.config().quotes, config.quotes);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].substr(0, 40));
        EXPECT_EQ(in_order(run_parser(lines[i], compiled)), expected[i]);
      }
    };

    CompiledConfig first = compile(config);
    CompiledConfig second = std::move(first);
    parses_as_given(second);

    // A moved-from one is the empty configuration: every token under
    // "__text".
    EXPECT_TRUE(first.config().options.empty());
    EXPECT_TRUE(first.config().prefixes.empty());
    EXPECT_EQ(in_order(run_parser("--a=b 'c d'", first)),
              (Entries{{"__text", "--a=b 'c d'"}}));

    first = std::move(second);
    parses_as_given(first);

    // Moved again and again as a vector grows.
    std::vector<CompiledConfig> many;
    for (int i = 0; i < 20; ++i) many.push_back(compile(config));
    many.push_back(std::move(first));
    for (const CompiledConfig& compiled : many) parses_as_given(compiled);
  }
}

TEST(CompiledConfig, TwoThreadsParseWithOneAtOnce) {
  const std::vector<std::string> lines = texts();
  for (const ParserConfig& config : {usual_config(), wide_config()}) {
    SCOPED_TRACE(::testing::Message() << config.prefixes.size() << " prefixes");
    const std::vector<Entries> expected = as_given(lines, config);
    const CompiledConfig compiled = compile(config);

    // Each thread counts the parses that came out otherwise; the two start
    // at different texts, so that they are in different parses at once.
    auto parse_all = [&](std::size_t start, int& differing) {
      for (int round = 0; round < 200; ++round) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
          const std::size_t i = (start + k) % lines.size();
          if (in_order(run_parser(lines[i], compiled)) != expected[i]) ++differing;
        }
      }
    };
    int differing_first = 0;
    int differing_second = 0;
    std::thread first(parse_all, 0, std::ref(differing_first));
    std::thread second(parse_all, lines.size() / 2, std::ref(differing_second));
    first.join();
    second.join();
    EXPECT_EQ(differing_first, 0);
    EXPECT_EQ(differing_second, 0);
  }
}

}  // namespace
}  // namespace argline
