#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "argline/interpret_tokens.hpp"
#include "argline/parsed_values.hpp"
#include "argline/types.hpp"
#include "value_map.hpp"

namespace argline {
namespace {

using namespace std::literals;
using tests::sorted;
using tests::ValueMap;

struct Lists {
  std::vector<std::string_view> option_names;
  std::vector<std::string_view> prefixes;
  std::vector<std::string_view> separators;
};

// The configuration most cases are written against.
const Lists kUsual = {{"file", "mode"}, {"--", "-"}, {"=", ":"}};

ValueMap interpret(const Lists& lists, const std::vector<Token>& tokens) {
  ParsedValues values;
  interpret_tokens(tokens, lists.option_names, lists.prefixes,
                   lists.separators, values);
  return sorted(values);
}

// One token on its own, so that its single (key, value) is what the map
// holds.
struct TokenRow {
  std::string_view token;
  std::string key;
  std::string value;
};

void expect_token_rows(const Lists& lists, const std::vector<TokenRow>& rows) {
  for (const TokenRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.token));
    EXPECT_EQ(interpret(lists, {row.token}), (ValueMap{{row.key, row.value}}));
  }
}

TEST(InterpretTokens, OptionNameAndValue) {
  expect_token_rows(kUsual,
                    {
                        {"--verbose", "verbose", "true"},
                        {"--name=x", "name", "x"},
                        {"--name=", "name", ""},
                        // The first occurrence decides; the rest is value.
                        {"--a=b=c", "a", "b=c"},
                        {"--a=b:c", "a", "b:c"},
                        // "=" is listed first and occurs, so ":" is not tried.
                        {"--a:b=c", "a:b", "c"},
                        // The name starts at byte 2, whatever the prefix.
                        {"-abc", "bc", "true"},
                        {"-ab=c", "b", "c"},
                        {"-v", "", "true"},
                        {"-a=1", "", "1"},
                        {"--", "", "true"},
                        {"--\u00e9=\u00fc", "\u00e9", "\u00fc"},
                        {"--\u00e9", "\u00e9", "true"},
                        {"--a=\u00e9=", "a", "\u00e9="},
                    });
}

TEST(InterpretTokens, PrefixesAndSeparatorsUnderOtherLists) {
  struct Row {
    Lists lists;
    std::vector<Token> tokens;
    ValueMap expected;
  };
  const std::vector<Row> rows = {
      // Separator order reversed.
      {{{}, {"--"}, {":", "="}}, {"--a:b=c"}, {{"a", "b=c"}}},
      {{{}, {"--"}, {":", "="}}, {"--a=b:c"}, {{"a=b", "c"}}},
      // A three-byte prefix: its last byte is part of the name; a token
      // matching only two of its bytes is positional.
      {{{"file"}, {"---"}, {"="}},
       {"---x", "---y=1", "--z"},
       {{"-x", "true"}, {"-y", "1"}, {"file", "--z"}}},
      {{{}, {"/"}, {":"}},
       {"/a:b", "/ab:c", "/abc"},
       {{"", "b"}, {"b", "c"}, {"bc", "true"}}},
      // A prefix longer than the token does not match; one equal to it does.
      {{{"file"}, {"--"}, {"="}}, {"-", "--"}, {{"file", "-"}, {"", "true"}}},
      // Any prefix of the list makes an option, not just the first.
      {{{"file"}, {"--", "+"}, {"="}}, {"+xy=1"}, {{"y", "1"}}},
      {{{"file"}, {}, {"="}},
       {"--a=1", "b"},
       {{"file", "--a=1"}, {"__text", "b"}}},
      {{{}, {"--"}, {}}, {"--a=1"}, {{"a=1", "true"}}},
      {{{}, {""}, {"="}},
       {"ab=c", "abc=d", "abcd"},
       {{"", "c"}, {"c", "d"}, {"cd", "true"}}},
      // Multi-character and multi-byte separators match whole.
      {{{}, {"--"}, {"::"}}, {"--a::b", "--c:d"}, {{"a", "b"}, {"c:d", "true"}}},
      {{{}, {"--"}, {"\u2192"}}, {"--a\u2192b"}, {{"a", "b"}}},
      // A separator longer than the token does not occur.
      {{{}, {"--"}, {"--long=", "="}}, {"--a=1"}, {{"a", "1"}}},
      // The separator search includes the prefix's bytes.
      {{{}, {"ab="}, {"="}}, {"ab=c"}, {{"", "c"}}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i) + ": " +
                 ::testing::PrintToString(rows[i].tokens));
    EXPECT_EQ(interpret(rows[i].lists, rows[i].tokens), rows[i].expected);
  }
}

TEST(InterpretTokens, OptionValuesAreTrimmedOfExactlyFourCharacters) {
  expect_token_rows(
      kUsual,
      {
          {"--a=\u201cx y\u201d", "a", "x y"},
          {"--a=\u201c\u201d", "a", ""},
          {"--a=\"x\"", "a", "x"},
          {"--a=`x`", "a", "x"},
          {"--a=`\"x\"`", "a", "x"},
          {"--a=\u201c\"`x`\"\u201d", "a", "x"},
          // Members are trimmed wherever they stand at an end, in any order.
          {"--a=\u201dx\u201c", "a", "x"},
          {"--a=\"x", "a", "x"},
          {"--a=x`", "a", "x"},
          {"--a=\"\"", "a", ""},
          {"--a=\"", "a", ""},
          // Members inside the value stay.
          {"--a=x\"y", "a", "x\"y"},
          {"--a=\"x\"y\"", "a", "x\"y"},
          // Apostrophes, single quotation marks and spaces are not members.
          {"--a='x'", "a", "'x'"},
          {"--a=\u2018x\u2019", "a", "\u2018x\u2019"},
          {"--a=\u201ax\u201e", "a", "\u201ax\u201e"},
          {"--a= \"x\" ", "a", " \"x\" "},
          {"--a=\"true\"", "a", "true"},
          // Names are never trimmed.
          {"--\u201ca\u201d=1", "\u201ca\u201d", "1"},
          {"--\"a\"", "\"a\"", "true"},
          // Nor are positional values.
          {"\u201cx\u201d", "file", "\u201cx\u201d"},
          {"\"x\"", "file", "\"x\""},
      });
}

TEST(InterpretTokens, PositionalSlotsThenCollectorAndSharedKeys) {
  struct Row {
    Lists lists;
    std::vector<Token> tokens;
    ValueMap expected;
  };
  const std::vector<Row> rows = {
      {kUsual, {}, {}},
      {kUsual,
       {"x", "y", "z", "w"},
       {{"file", "x"}, {"mode", "y"}, {"__text", "z w"}}},
      // Option tokens take no slot.
      {kUsual,
       {"x", "--f=1", "y", "z"},
       {{"file", "x"}, {"f", "1"}, {"mode", "y"}, {"__text", "z"}}},
      // A positional value is the whole token.
      {kUsual, {"a=1"}, {{"file", "a=1"}}},
      {kUsual, {""}, {{"file", ""}}},
      {kUsual, {"", "b"}, {{"file", ""}, {"mode", "b"}}},
      {{{}, {"--"}, {"="}}, {"x", "y"}, {{"__text", "x y"}}},
      // Option names, slot names and the collector meet in one entry when
      // their bytes are equal.
      {kUsual, {"x", "--file=y"}, {{"file", "x y"}}},
      {{{"__text"}, {"--"}, {"="}},
       {"x", "y", "--__text=z"},
       {{"__text", "x y z"}}},
      {{{""}, {"-"}, {"="}}, {"x", "-v"}, {{"", "x true"}}},
      // Slot names may be empty and may repeat.
      {{{"", "a", "a"}, {}, {}},
       {"p", "q", "r", "s"},
       {{"", "p"}, {"a", "q r"}, {"__text", "s"}}},
      // One store per token, joined in token order.
      {kUsual, {"--tag=a", "--tag=b"}, {{"tag", "a b"}}},
      {kUsual, {"--tag=a", "--tag="}, {{"tag", "a "}}},
      {kUsual, {"--tag=", "--tag=b"}, {{"tag", "b"}}},
      {kUsual, {"--tag=a", "--tag=", "--tag="}, {{"tag", "a  "}}},
      {kUsual, {"--tag=b", "--tag=a", "--tag"}, {{"tag", "b a true"}}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i) + ": " +
                 ::testing::PrintToString(rows[i].tokens));
    EXPECT_EQ(interpret(rows[i].lists, rows[i].tokens), rows[i].expected);
  }
}

// Tokens whose name would not start at byte 2 or would end before it: the
// name starts at the first character boundary at or after byte 2 (or at the
// token's end) and is empty when the separator comes earlier. Nothing is
// dropped.
TEST(InterpretTokens, OptionTokensWithoutANameRange) {
  struct Row {
    Lists lists;
    std::string_view token;
    std::string key;
    std::string value;
  };
  const Lists dash = {{"file"}, {"--", "-"}, {"=", ":"}};
  const Lists em_dash = {{"file"}, {"\u2014"}, {"="}};
  const std::vector<Row> rows = {
      // Shorter than two bytes.
      {dash, "-", "", "true"},
      {{{"file"}, {""}, {"="}}, "", "", "true"},
      {{{"file"}, {""}, {"="}}, "a", "", "true"},
      // Separator within the first two bytes.
      {dash, "-=x", "", "x"},
      {dash, "-=\"x\"", "", "x"},
      {{{}, {"--"}, {"", "="}}, "--ab", "", "--ab"},
      {{{}, {"--"}, {"", "="}}, "--a=b", "", "--a=b"},
      {{{}, {"--"}, {"-", "="}}, "--a=b", "", "-a=b"},
      {{{}, {""}, {""}}, "", "", ""},
      // Byte 2 inside a character: the name starts at the next character.
      {dash, "-\u00e9", "", "true"},
      {dash, "-\u00e9a", "a", "true"},
      {dash, "-\u20acx", "x", "true"},
      {dash, "-\U0001D11E=1", "", "1"},
      {em_dash, "\u2014name=x", "name", "x"},
      {em_dash, "\u2014name", "name", "true"},
      {em_dash, "\u2014", "", "true"},
      {em_dash, "\u2014=x", "", "x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.token));
    EXPECT_EQ(interpret(row.lists, {row.token}),
              (ValueMap{{row.key, row.value}}));
  }
}

}  // namespace
}  // namespace argline
