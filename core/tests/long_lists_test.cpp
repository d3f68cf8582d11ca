// Configurations with many prefixes, separators or quote pairs are searched
// differently from short ones (all of a list at once rather than entry by
// entry); the rules must come out the same: first in list order wins, not
// longest and not earliest in the text.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "argline/types.hpp"
#include "both_ways.hpp"
#include "value_map.hpp"

namespace argline {
namespace {

using tests::parse_both_ways;
using tests::sorted;
using tests::ValueMap;

// Entries that never occur in the texts below, to make a list long.
std::vector<std::string> fillers(int count, const std::string& stem) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(stem + std::to_string(i) + "~");
  return texts;
}

std::vector<std::string> padded(std::vector<std::string> front, int count,
                                std::vector<std::string> back = {}) {
  std::vector<std::string> list = std::move(front);
  for (std::string& filler : fillers(count, "#")) list.push_back(std::move(filler));
  for (std::string& text : back) list.push_back(std::move(text));
  return list;
}

TEST(LongLists, SeparatorsFirstInListOrderAtTheirFirstOccurrence) {
  struct Row {
    std::vector<std::string> separators;
    std::string token;
    ValueMap stored;
  };
  const Row rows[] = {
      // A separator listed late loses to an earlier one found later in the token.
      {padded({":"}, 12, {"="}), "--a=b:c", {{"a=b", "c"}}},
      {padded({"="}, 12, {":"}), "--a=b:c=d", {{"a", "b:c=d"}}},
      // So many that the automaton's marks do not fit in place.
      {padded({":"}, 100, {"="}), "--a=b:c", {{"a=b", "c"}}},
      // Separators that are suffixes of one another.
      {padded({"bcd", "cd", "d"}, 10), "--xabcdcd", {{"xa", "cd"}}},
      {padded({"d", "cd", "bcd"}, 10), "--xabcdcd", {{"xabc", "cd"}}},
      {padded({"cd"}, 10, {"bcd", "d"}), "--xabcdcd", {{"xab", "cd"}}},
      // Repeated separators and one that only overlaps another's end.
      {padded({"zz", "ab", "ab"}, 10), "--aab", {{"a", ""}}},
      {padded({"aab"}, 10, {"ab"}), "--aaab", {{"a", ""}}},
      // An empty separator occurs at once: only those listed before it count.
      {padded({"q"}, 10, {"", "="}), "--a=b", {{"", "--a=b"}}},
      {padded({"="}, 10, {""}), "--a=b", {{"a", "b"}}},
      // None occurs.
      {padded({}, 12), "--name", {{"name", "true"}}},
      // The first listed occurs in the prefix itself.
      {padded({"-"}, 10, {"="}), "--a=b", {{"", "-a=b"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.token + " with separator " + row.separators.front());
    ParserConfig config{{}, {"--"}, row.separators, {}};
    EXPECT_EQ(sorted(parse_both_ways(row.token, config)), row.stored);
  }
}

TEST(LongLists, AnyPrefixOfALongListMakesAnOption) {
  ParserConfig config{{{"file"}}, padded({}, 12, {"+", "--", "\xE2\x80\x94"}), {"="}, {}};
  EXPECT_EQ(sorted(parse_both_ways("--a=1 +bc \xE2\x80\x94x=2 plain -z", config)),
            (ValueMap{{"a", "1"}, {"c", "true"}, {"x", "2"}, {"file", "plain"}, {"__text", "-z"}}));

  ParserConfig with_empty{{{"file"}}, padded({}, 12, {""}), {"="}, {}};
  EXPECT_EQ(sorted(parse_both_ways("ab=c", with_empty)), (ValueMap{{"", "c"}}));
}

TEST(LongLists, QuotePairsFirstInListOrder) {
  struct Row {
    std::vector<std::vector<std::string>> quotes;
    std::string text;
    std::string joined;
  };
  std::vector<std::vector<std::string>> many;
  for (const std::string& open : fillers(12, "@")) many.push_back({open, "!"});
  auto with = [&many](std::vector<std::vector<std::string>> front) {
    front.insert(front.end(), many.begin(), many.end());
    return front;
  };
  const Row rows[] = {
      // List order decides, not length.
      {with({{"<", ">"}, {"<<", ">>"}}), "<<a>>", "<a >"},
      {with({{"<<", ">>"}, {"<", ">"}}), "<<a>>", "a"},
      // A repeated open never matches: its close is never the active one.
      {with({{"'", "'"}, {"'", "!"}}), "'a!b' c", "a!b c"},
      // Opens sharing their first bytes with the fillers.
      {with({{"@x", "x@"}}), "@xa bx@ @1~z!", "a b z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ParserConfig config{{}, {}, {}, row.quotes};
    EXPECT_EQ(sorted(parse_both_ways(row.text, config)),
              (ValueMap{{"__text", row.joined}}));
  }
}

}  // namespace
}  // namespace argline
