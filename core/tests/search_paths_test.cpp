// Every fast search of a parse against the plain search it stands in for:
// the block walk against the character walk, the trie and the automaton
// (every list, however short, searched all at once) against searching entry
// by entry, and the value map's keys hashed, however few, against keys
// compared one by one, however many. Each case must come out the same, entry
// order included, under every combination, and with the same searches
// compiled once.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "argline/compiled_config.hpp"
#include "argline/run_parser.hpp"
#include "both_ways.hpp"
#include "parse_with.hpp"
#include "search/search_paths.hpp"

namespace argline {
namespace {

using tests::Entries;
using tests::in_order;

Entries parsed(const std::string& text, const ParserConfig& config,
               const detail::SearchPaths& paths) {
  const Entries entries = in_order(detail::parse_with(text, config, paths));
  EXPECT_EQ(in_order(run_parser(text, detail::compile_with(config, paths))), entries)
      << "the same searches compiled once parse the text differently";
  return entries;
}

struct Case {
  std::string text;
  ParserConfig config;
  Entries stored;  // in the order the keys first appear
};

TEST(SearchPaths, FastAndPlainSearchesParseAlike) {
  const ParserConfig standard{{{"file"}, {"mode"}}, {"--", "-"}, {"=", ":"}, {{"'", "'"}}};
  const std::string long_text = [] {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "--k" + std::to_string(i % 3) + "=v 'a b' w \xC3\xBC ";
    return text;
  }();
  Entries long_stored{{"k0", ""}, {"file", "a b"}, {"mode", "w"}, {"__text", ""},
                      {"k1", ""}, {"k2", ""}};
  for (int i = 0; i < 40; ++i) {
    for (auto& [key, value] : long_stored) {
      if (key == "k" + std::to_string(i % 3)) value += value.empty() ? "v" : " v";
    }
  }
  long_stored[3].second = "\xC3\xBC";
  for (int i = 1; i < 40; ++i) long_stored[3].second += " a b w \xC3\xBC";
  // A lead byte that swallows the space after it makes the whole text one
  // token.
  auto one_token = [](const std::string& text) {
    return Case{text, {{{"file"}}, {}, {}, {{"'", "'"}}}, {{"file", text}}};
  };
  // Opens whose first bytes, with the space, fill more than four places of
  // the block walk's stop bytes, and all eight.
  const ParserConfig four_pairs{{}, {}, {}, {{"(", ")"}, {"[", "]"}, {"{", "}"}, {"<", ">"}}};
  const ParserConfig seven_pairs{
      {}, {}, {}, {{"(", ")"}, {"[", "]"}, {"{", "}"}, {"<", ">"}, {"'", "'"}, {"\"", "\""},
                   {"`", "`"}}};

  // More keys than a map compares: the first ones are found again once it
  // hashes them, and keys of one length stay apart.
  std::string many_keys_text;
  Entries many_keys_stored;
  for (int i = 0; i < 40; ++i) {
    const std::string key = std::string("key") + (i < 10 ? "0" : "") + std::to_string(i);
    many_keys_text += "--" + key + "=v ";
    many_keys_stored.push_back({key, "v"});
  }
  many_keys_text += "--key00=w --key39=w a --key05=w";
  for (const std::size_t i : {0u, 39u, 5u}) many_keys_stored[i].second += " w";
  many_keys_stored.push_back({"file", "a"});

  const Case cases[] = {
      // A later separator that occurs earlier in the token loses, in short
      // texts and in texts long enough for a token to be read 16 bytes at a
      // time.
      {"--a:b=c --a=b:c", standard, {{"a:b", "c"}, {"a", "b:c"}}},
      {"--a:b=c", {{}, {"--"}, {":", "="}, {}}, {{"a", "b=c"}}},
      {"--a:b=c --c=d:e -f:g=h                ", standard,
       {{"a:b", "c"}, {"c", "d:e"}, {":g", "h"}}},
      {"--a:b=c --c=d:e -f:g=h                ", {{}, {"--", "-"}, {":", "="}, {}},
       {{"a", "b=c"}, {"c=d", "e"}, {"", "g=h"}}},
      // Separators that are suffixes of one another, or overlap.
      {"--xabcdcd", {{}, {"--"}, {"d", "cd", "bcd"}, {}}, {{"xabc", "cd"}}},
      {"--xabcdcd", {{}, {"--"}, {"bcd", "cd", "d"}, {}}, {{"xa", "cd"}}},
      {"--aaab", {{}, {"--"}, {"aab", "ab"}, {}}, {{"a", ""}}},
      // An empty separator occurs at once.
      {"--a=b", {{}, {"--"}, {"q", "", "="}, {}}, {{"", "--a=b"}}},
      // Prefixes and opens: first listed, not longest.
      {"--a -b", {{}, {"-", "--"}, {"="}, {}}, {{"a", "true"}, {"", "true"}}},
      {"<<a>> b", {{}, {}, {}, {{"<", ">"}, {"<<", ">>"}}}, {{"__text", "<a > b"}}},
      {"<<a>> b", {{}, {}, {}, {{"<<", ">>"}, {"<", ">"}}}, {{"__text", "a b"}}},
      // An empty prefix makes every token an option, whatever its first byte.
      {"ab cd xyz", {{}, {"-", ""}, {"="}, {}}, {{"", "true true"}, {"z", "true"}}},
      // Keys of one length, first and last byte, told apart by the middle
      // only, and each found again after the other.
      {"--abc=1 --axc=2 --abc=3 --axc=4 --ayc", {{}, {"--"}, {"="}, {}},
       {{"abc", "1 3"}, {"axc", "2 4"}, {"ayc", "true"}}},
      // Short keys told apart by their last byte or their length only.
      {"--abcdefgh=1 --abcdefgi=2 --abcdefgh=3 --abcdefg=4 --abcdefghi=5 --abcdefgh=6",
       {{}, {"--"}, {"="}, {}},
       {{"abcdefgh", "1 3 6"}, {"abcdefgi", "2"}, {"abcdefg", "4"}, {"abcdefghi", "5"}}},
      // Multi-byte delimiters and text outside ASCII.
      {"x \xC2\xAB" "a 'b' c\xC2\xBB y", {{}, {}, {}, {{"'", "'"}, {"\xC2\xAB", "\xC2\xBB"}}},
       {{"__text", "x a 'b' c y"}}},
      // Not valid UTF-8: a lead byte swallows the space after it.
      {"\xC3 a b", {{{"file"}}, {}, {}, {{"'", "'"}}}, {{"file", "\xC3 a"}, {"__text", "b"}}},
      {"\xE2\x82 a b", {{{"file"}}, {}, {}, {{"'", "'"}}},
       {{"file", "\xE2\x82 a"}, {"__text", "b"}}},
      {"\xF0\x9F\x98 a b", {{{"file"}}, {}, {}, {{"'", "'"}}},
       {{"file", "\xF0\x9F\x98 a"}, {"__text", "b"}}},
      {"a \xBC b", {{{"file"}, {"mode"}}, {}, {}, {{"'", "'"}}}, {{"file", "a"}, {"mode", "\xBC b"}}},
      // The same with the lead near a block's end, so that the bytes it
      // announces are owed by the next block.
      one_token(std::string(61, 'a') + "\xF0\x9F\x98 b"),
      one_token(std::string(62, 'a') + "\xF0\x9F\x98 b"),
      one_token(std::string(63, 'a') + "\xF0\x9F\x98 b"),
      one_token(std::string(62, 'a') + "\xE2\x82 b"),
      one_token(std::string(63, 'a') + "\xE2\x82 b"),
      one_token(std::string(63, 'a') + "\xC3 b"),
      // Opens found by the stop bytes past the fourth.
      {"a <b c> d", four_pairs, {{"__text", "a b c d"}}},
      {"<a b> 'c d' \"e f\" `g h`", seven_pairs, {{"__text", "a b c d e f g h"}}},
      // A line longer than a block, with quotes spanning blocks.
      {long_text, standard, long_stored},
      {many_keys_text, standard, many_keys_stored},
      // An unterminated quote, an empty quotation.
      {"a '' 'b c", standard, {{"file", "a"}, {"mode", ""}, {"__text", "b c"}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(::testing::Message() << row.text.substr(0, 40) << " (" << row.text.size()
                                      << " bytes)");
    EXPECT_EQ(parsed(row.text, row.config, {}), row.stored);
    for (const std::size_t cut_off : {std::size_t{0}, detail::kAlwaysOneByOne}) {
      for (const bool blocks : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "cut-off " << cut_off << ", blocks " << blocks);
        EXPECT_EQ(parsed(row.text, row.config,
                         {.most_searched_one_by_one = cut_off,
                          .most_keys_compared = cut_off,
                          .blocks = blocks}),
                  row.stored);
      }
    }
  }
}

}  // namespace
}  // namespace argline
