#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "argline/tokenize.hpp"
#include "argline/types.hpp"

namespace argline {
namespace {

using namespace std::literals;

const std::vector<QuotePair> kApostrophe = {{"'", "'"}};

struct Placed {
  std::string_view text;
  std::size_t offset;

  bool operator==(const Placed&) const = default;
};

void PrintTo(const Placed& token, std::ostream* out) {
  *out << ::testing::PrintToString(token.text) << "@" << token.offset;
}

// Every token must view the given text, in text order, without overlap.
// Returns the tokens with their offsets for the caller to compare.
std::vector<Placed> placed_tokens(std::string_view text,
                                  const std::vector<QuotePair>& pairs) {
  const std::vector<Token> tokens = tokenize(text, pairs);
  std::vector<Placed> placed;
  std::size_t previous_end = 0;
  for (Token token : tokens) {
    const char* const begin = text.data();
    const char* const end = text.data() + text.size();
    EXPECT_TRUE(token.data() >= begin && token.data() + token.size() <= end)
        << "token " << ::testing::PrintToString(token)
        << " does not view the text";
    const auto offset = static_cast<std::size_t>(token.data() - begin);
    EXPECT_GE(offset, previous_end)
        << "token " << ::testing::PrintToString(token)
        << " overlaps or precedes the one before it";
    previous_end = offset + token.size();
    placed.push_back({token, offset});
  }
  return placed;
}

std::vector<std::string> texts_of(const std::vector<Placed>& placed) {
  std::vector<std::string> texts;
  for (const Placed& token : placed) texts.emplace_back(token.text);
  return texts;
}

struct Row {
  std::string_view text;
  std::vector<std::string> tokens;
};

void expect_rows(const std::vector<QuotePair>& pairs,
                 const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    EXPECT_EQ(texts_of(placed_tokens(row.text, pairs)), row.tokens);
  }
}

TEST(Tokenize, OnlyTheSpaceCharacterSeparates) {
  expect_rows(kApostrophe,
              {
                  {"", {}},
                  {"   ", {}},
                  {"  a   b  ", {"a", "b"}},
                  {"a\tb c", {"a\tb", "c"}},
                  {"a\nb\rc", {"a\nb\rc"}},
                  {"a\u00A0b", {"a\u00A0b"}},  // no-break space
                  {"a\u3000b", {"a\u3000b"}},  // ideographic space
                  {"a\0b c"sv, {"a\0b"s, "c"}},
              });
}

TEST(Tokenize, QuotedStretchIsOneTokenWithoutItsDelimiters) {
  expect_rows(kApostrophe,
              {
                  {"a 'b c' d", {"a", "b c", "d"}},
                  {"' a b '", {" a b "}},
                  {"a '' b", {"a", "", "b"}},
                  {"''", {""}},
                  {"'' ''", {"", ""}},
                  // A quote splits a word on both sides.
                  {"ab'cd'ef", {"ab", "cd", "ef"}},
                  {"'a b'c", {"a b", "c"}},
                  {"'a''b'", {"a", "b"}},
                  {"--name='a b' c", {"--name=", "a b", "c"}},
                  {"\u00e9 '\u00fc x' \u00f1", {"\u00e9", "\u00fc x", "\u00f1"}},
              });
}

TEST(Tokenize, UnterminatedQuoteRunsToTheEnd) {
  expect_rows(kApostrophe, {
                               {"a 'b c", {"a", "b c"}},
                               {"a 'b  ", {"a", "b  "}},
                               {"a '", {"a"}},
                               {"a' b", {"a", " b"}},
                           });
}

TEST(Tokenize, WithoutPairsQuotesArePlainText) {
  expect_rows({}, {
                      {"a 'b c'", {"a", "'b", "c'"}},
                      {"''", {"''"}},
                  });
}

struct PairRow {
  std::vector<QuotePair> pairs;
  std::string_view text;
  std::vector<std::string> tokens;
};

void expect_pair_rows(const std::vector<PairRow>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PairRow& row = rows[i];
    SCOPED_TRACE("row " + std::to_string(i) + ": " +
                 ::testing::PrintToString(row.text));
    EXPECT_EQ(texts_of(placed_tokens(row.text, row.pairs)), row.tokens);
  }
}

TEST(Tokenize, OnlyTheActiveCloseEndsAQuote) {
  expect_pair_rows({
      // Other pairs' delimiters inside a quote are content, whichever pair
      // comes first in the list.
      {{{"'", "'"}, {"\u00ab", "\u00bb"}},
       "x \u00aba 'b' c\u00bb y",
       {"x", "a 'b' c", "y"}},
      {{{"\u00ab", "\u00bb"}, {"'", "'"}},
       "x \u00aba 'b' c\u00bb y",
       {"x", "a 'b' c", "y"}},
      // No nesting: the first close ends the quote.
      {{{"(", ")"}}, "(a (b) c)", {"a (b", "c)"}},
      // A close outside a quote is plain text.
      {{{"\u00ab", "\u00bb"}}, "a\u00bbb c", {"a\u00bbb", "c"}},
      {{{"'", "\""}}, "'a' b\" c", {"a' b", "c"}},
  });
}

TEST(Tokenize, MultiCharacterDelimitersMatchWhole) {
  expect_pair_rows({
      {{{"<<", ">>"}}, "<<a>> b", {"a", "b"}},
      {{{"<<", ">>"}}, "<<a> b>>", {"a> b"}},
      {{{"<<", ">>"}}, "a<b <c", {"a<b", "<c"}},
      {{{"<<", ">>"}}, "x<<", {"x"}},
      {{{"\u2039\u2039", "\u203a\u203a"}},
       "\u2039\u2039a b\u203a\u203a",
       {"a b"}},
  });
}

TEST(Tokenize, FirstPairInListOrderWinsNotTheLongest) {
  expect_pair_rows({
      {{{"<", ">"}, {"<<", ">>"}}, "<<a>>", {"<a", ">"}},
      {{{"<<", ">>"}, {"<", ">"}}, "<<a>>", {"a"}},
      // A repeated open never gets its later close.
      {{{"<", ">"}, {"<", ")"}}, "<a) b>", {"a) b"}},
      {{{"<", ")"}, {"<", ">"}}, "<a) b>", {"a", "b>"}},
      {{{"'", "'"}, {"'", "'"}}, "'a b' c", {"a b", "c"}},
  });
}

TEST(Tokenize, EmptyDelimiters) {
  expect_pair_rows({
      // An empty open matches at every character outside a quote, an empty
      // close at the first character inside it.
      {{{"", ""}}, "ab", {"a", "b"}},
      {{{"", ""}}, "abc", {"a", "b", "c"}},
      {{{"", ""}}, "a b", {"a", " ", "b"}},
      // Characters of two, three and four bytes are stepped over whole.
      {{{"", ""}},
       "\u00e9\u20ac\U0001D11E",
       {"\u00e9", "\u20ac", "\U0001D11E"}},
      {{{"'", ""}}, "'ab'", {"", "ab"}},
      // While an empty open is in the list spaces never separate.
      {{{"", "|"}}, "a b|c d", {"a b", "c d"}},
      {{{"", ""}, {"'", "'"}}, "'a'", {"'", "a", "'"}},
      {{{"'", "'"}, {"", ""}}, "'a b'", {"a b"}},
  });
}

struct PlacedRow {
  std::vector<QuotePair> pairs;
  std::string_view text;
  std::vector<Placed> tokens;
};

void expect_placed_rows(const std::vector<PlacedRow>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PlacedRow& row = rows[i];
    SCOPED_TRACE("row " + std::to_string(i) + ": " +
                 ::testing::PrintToString(row.text));
    EXPECT_EQ(placed_tokens(row.text, row.pairs), row.tokens);
  }
}

TEST(Tokenize, TokensViewTheTextAtTheirOffsets) {
  expect_placed_rows({
      {kApostrophe, "  a   b  ", {{"a", 2}, {"b", 6}}},
      {kApostrophe, "a '' b", {{"a", 0}, {"", 3}, {"b", 5}}},
      {kApostrophe, "ab'cd'ef", {{"ab", 0}, {"cd", 3}, {"ef", 6}}},
      {kApostrophe,
       "\u00e9 '\u00fc x' \u00f1",
       {{"\u00e9", 0}, {"\u00fc x", 4}, {"\u00f1", 10}}},
      {{{"<<", ">>"}}, "<<a>> b", {{"a", 2}, {"b", 6}}},
      {{{"", ""}}, "a b", {{"a", 0}, {" ", 1}, {"b", 2}}},
  });
}

// The walk also visits the later characters of a delimiter it has just
// matched. Those bytes belong to no token, and a delimiter or space found
// there must not start, end or split anything.
TEST(Tokenize, NothingHappensInsideADelimiterJustMatched) {
  expect_placed_rows({
      // The space inside the close is not a separator.
      {{{"<", "> "}}, "<a> b", {{"a", 1}, {"b", 4}}},
      {{{"'", "  "}}, "'a   b", {{"a", 1}, {"b", 5}}},
      // The close's last character is an open, but no quote starts there.
      {{{"'", "\"'"}}, "'a\"' b", {{"a", 1}, {"b", 5}}},
      {{{"<", ">>"}, {">", "!"}}, "<a>>b!", {{"a", 1}, {"b!", 4}}},
      // The open's last character is the close, but the quote stays open.
      {{{"ab", "b"}}, "abXb", {{"X", 2}}},
      {{{"x ", " "}}, "x  y", {{"", 2}, {"y", 3}}},
      // An empty close after a two-character open ends the quote right after
      // the open, not inside it.
      {{{"<<", ""}}, "<<ab", {{"", 2}, {"ab", 2}}},
  });
}

}  // namespace
}  // namespace argline
