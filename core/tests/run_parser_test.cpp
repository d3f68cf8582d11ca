#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "argline/compiled_config.hpp"
#include "argline/run_parser.hpp"
#include "argline/types.hpp"
#include "both_ways.hpp"
#include "value_map.hpp"

namespace argline {
namespace {

using namespace std::literals;
using tests::in_order;
using tests::parse_both_ways;
using tests::sorted;
using tests::ValueMap;

ParserConfig usual_config() {
  return {{{"file"}, {"mode"}}, {"--", "-"}, {"=", ":"}, {{"\"", "\""}}};
}

// Options, prefixes and separators empty: every token lands in "__text", so
// the joined value shows the tokens directly.
ParserConfig quotes_only(std::vector<std::vector<std::string>> quotes) {
  return {{}, {}, {}, std::move(quotes)};
}

TEST(RunParser, BlankTextGivesAnEmptyMap) {
  for (std::string text : {""s, " "s, "     "s}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_TRUE(parse_both_ways(text, usual_config()).empty());
    EXPECT_TRUE(parse_both_ways(text, quotes_only({})).empty());
  }
}

TEST(RunParser, QuotePairsComeFromEntriesOfExactlyTwoTexts) {
  struct Row {
    std::vector<std::vector<std::string>> quotes;
    std::string text;
    std::string joined;
  };
  const std::vector<Row> rows = {
      {{{"'"}, {"'", "'", "'"}, {"'", "'"}}, "a 'b c'", "a b c"},
      {{}, "a 'b c'", "a 'b c'"},
      // Entries of zero, one and three texts are skipped, even when their
      // texts occur.
      {{{"<"}, {"(", ")", "!"}, {}, {"'", "'"}},
       "a <b c> (d e) 'f g'",
       "a <b c> (d e) f g"},
      {{{"<"}, {"(", ")", "!"}, {}}, "a 'b c' (d)", "a 'b c' (d)"},
      // Pairs keep the order of their entries.
      {{{"<", ">"}, {"<", ")"}}, "<a) b>", "a) b"},
      {{{"<", ")"}, {"<", ">"}}, "<a) b>", "a b>"},
      {{{"<", ">"}, {"x"}, {"<", ")"}}, "<a) b>", "a) b"},
      // Empty texts are delimiters too.
      {{{"", ""}}, "ab", "a b"},
      {{{"'", "'"}, {"'", "'"}}, "'a b'", "a b"},
      // The joining rule, seen through the collector.
      {{{"'", "'"}}, "a '' b", "a  b"},
      {{{"'", "'"}}, "'' b", "b"},
      {{{"'", "'"}}, "''", ""},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE("row " + std::to_string(i) + ": " + row.text);
    EXPECT_EQ(sorted(parse_both_ways(row.text, quotes_only(row.quotes))),
              (ValueMap{{"__text", row.joined}}));
  }
}

TEST(RunParser, WholeLines) {
  struct Row {
    ParserConfig config;
    std::string text;
    ValueMap expected;
  };
  ParserConfig unquoted = usual_config();
  unquoted.quotes.clear();
  const std::vector<Row> rows = {
      {usual_config(),
       "--level=3 \"my file\" extra -v",
       {{"level", "3"}, {"file", "my file"}, {"mode", "extra"}, {"", "true"}}},
      // A quoted value is a token of its own, so it fills a positional slot
      // and the option before it gets an empty value.
      {usual_config(),
       "--name=\"a b\" c d",
       {{"name", ""}, {"file", "a b"}, {"mode", "c"}, {"__text", "d"}}},
      // Without the pair the same quotes are trimmed from the option value
      // but kept in positional ones.
      {unquoted,
       "--name=\"a b\" c d",
       {{"name", "a"}, {"file", "b\""}, {"mode", "c"}, {"__text", "d"}}},
      {usual_config(), "\"\"", {{"file", ""}}},
      {usual_config(),
       "  x\ty  --t=1   --t=2 ",
       {{"file", "x\ty"}, {"t", "1 2"}}},
      // Keys differ by bytes: case and normalisation are not folded.
      {usual_config(),
       "--A=1 --a=2 --\u00e9=3 --e\u0301=4",
       {{"A", "1"}, {"a", "2"}, {"\u00e9", "3"}, {"e\u0301", "4"}}},
      {{{{"__text"}}, {"--"}, {"="}, {}},
       "x y --__text=z",
       {{"__text", "x y z"}}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE("row " + std::to_string(i) + ": " + row.text);
    EXPECT_EQ(sorted(parse_both_ways(row.text, row.config)), row.expected);
  }
}

// Text is bytes with a length: a NUL is an ordinary byte in the text and in
// every text of the configuration.
TEST(RunParser, NulBytesSurviveWhole) {
  struct Row {
    ParserConfig config;
    std::string text;
    ValueMap expected;
  };
  const std::vector<Row> rows = {
      {{{{"f\0g"s}}, {"--"}, {"="}, {}},
       "--k\0ey=v\0al x\0y"s,
       {{"k\0ey"s, "v\0al"s}, {"f\0g"s, "x\0y"s}}},
      // Keys that differ only after a NUL stay apart.
      {{{}, {"--"}, {"="}, {}},
       "--a\0b=1 --a\0c=2 --a=3"s,
       {{"a\0b"s, "1"}, {"a\0c"s, "2"}, {"a", "3"}}},
      {{{}, {"--"}, {"\0"s}, {}}, "--a\0b"s, {{"a", "b"}}},
      {{{}, {"\0"s}, {"="}, {}},
       "\0\0ab x"s,
       {{"ab", "true"}, {"__text", "x"}}},
      {{{}, {}, {}, {{"\0"s, "\0"s}}},
       "x\0a b\0y"s,
       {{"__text", "x a b y"}}},
      {{{{"file"}}, {}, {}, {}}, "\0"s, {{"file", "\0"s}}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(sorted(parse_both_ways(row.text, row.config)), row.expected);
  }
}

// Callers build their results in the order the map yields its entries, so
// that order must be the same in every process: the order in which the keys
// first appear, whatever the kind of key, however the map grows.
TEST(RunParser, EntriesComeInTheOrderTheirKeysFirstAppear) {
  using Entries = std::vector<ParsedValues::Entry>;

  EXPECT_EQ(in_order(parse_both_ways("--z=1 a --y b c --z=2 --x:3 d", usual_config())),
            (Entries{{"z", "1 2"}, {"file", "a"}, {"y", "true"}, {"mode", "b"},
                     {"__text", "c d"}, {"x", "3"}}));

  std::string text;
  Entries expected;
  for (int i = 99; i >= 0; --i) {
    text += "--k" + std::to_string(i) + "=v ";
    expected.push_back({"k" + std::to_string(i), "v v"});
  }
  text += text;
  EXPECT_EQ(in_order(parse_both_ways(text, usual_config())), expected);
}

// Values joined from many tokens grow far past the room they start with,
// a few bytes at a time and in long pieces, and must come back whole: both
// kinds of key, words of every length from 1 to 70 bytes, well over the
// 64 KiB that a growing value is made ready ahead of what it holds.
TEST(RunParser, ValuesJoinedFromThousandsOfTokensComeBackWhole) {
  const ParserConfig config{{}, {"--"}, {"="}, {}};
  std::string text;
  std::string joined;
  for (std::size_t i = 0; joined.size() < 300'000; ++i) {
    const std::string word(1 + i % 70, static_cast<char>('a' + i % 26));
    text += word + " --k=" + word + " ";
    joined += (joined.empty() ? "" : " ") + word;
  }
  EXPECT_EQ(in_order(parse_both_ways(text, config)),
            (tests::Entries{{"__text", joined}, {"k", joined}}));
}

// A map parsed into again grows its long values in the rooms it was given
// back, its bytes whole; it keeps only rooms worth keeping, within its
// bound, and a copy of it carries none.
TEST(RunParser, LongValuesGrowInTheRoomsTheMapKeeps) {
  const CompiledConfig compiled = compile({{}, {"--"}, {"="}, {}});
  std::string text;
  std::string joined;
  for (std::size_t i = 0; joined.size() < 200'000; ++i) {
    const std::string word(1 + i % 40, static_cast<char>('a' + i % 26));
    text += word + " ";
    joined += (joined.empty() ? "" : " ") + word;
  }
  const tests::Entries expected{{"__text", joined}};

  ParsedValues values;
  std::string room(std::size_t{1} << 20, 'x');
  const char* const room_bytes = room.data();
  values.keep_room(std::move(room));
  values.keep_room(std::string(1000, 'y'));  // too small to keep
  EXPECT_EQ(values.kept_room_bytes(), std::size_t{1} << 20);
  EXPECT_EQ(ParsedValues(values).kept_room_bytes(), 0u);

  run_parser(text, compiled, values);
  EXPECT_EQ(in_order(values), expected);
  EXPECT_EQ(values.begin()->second.data(), room_bytes);
  EXPECT_EQ(values.kept_room_bytes(), 0u);

  // Parsed again after handing the value's room back: the same entries.
  std::vector<ParsedValues::Entry> entries = std::move(values).release();
  values.keep_room(std::move(entries[0].second));
  run_parser(text, compiled, values);
  EXPECT_EQ(in_order(values), expected);

  // No more than the bound is kept, however many rooms come back.
  for (int i = 0; i < 40; ++i) values.keep_room(std::string(std::size_t{1} << 20, 'z'));
  EXPECT_LE(values.kept_room_bytes(), ParsedValues::kMostKeptRoomBytes);
  EXPECT_GT(values.kept_room_bytes(), ParsedValues::kMostKeptRoomBytes / 2);
}

}  // namespace
}  // namespace argline
