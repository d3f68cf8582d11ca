/*
 * Checks how assign_value() joins repeated values of a key, tells keys apart and copies its input.
 * The tests fill a fresh map and compare its sorted contents with a full expected map, so a stray
 * or missing entry fails too, while entry order goes unchecked.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "argline/parsed_values.hpp"
#include "value_map.hpp"

namespace argline {
namespace {

using namespace std::literals;
using tests::sorted;
using tests::ValueMap;

TEST(AssignValue, JoinsWithOneSpaceOnlyAfterANonEmptyValue) {
  struct Row {
    std::vector<std::string_view> values;  // given one after another
    std::string_view stored;
  };
  // The space depends on what is stored, not on how many calls came before: "a", "", "b" gives
  // "a", then "a ", then "a  b".
  const std::vector<Row> rows = {
      {{"x"}, "x"},
      // The first store of an empty value still creates the entry.
      {{""}, ""},
      {{"a", "b"}, "a b"},
      {{"a", ""}, "a "},
      {{"a ", "b"}, "a  b"},
      {{"", "b"}, "b"},
      {{"", "", ""}, ""},
      {{"a", "", "b"}, "a  b"},
      {{"a", "b", "c"}, "a b c"},
      {{" ", " "}, "   "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.values));
    ParsedValues values;
    for (std::string_view value : row.values) assign_value(values, "k", value);
    EXPECT_EQ(sorted(values), (ValueMap{{"k", std::string(row.stored)}}));
  }
}

TEST(AssignValue, KeysAreComparedByTheirBytes) {
  struct Call {
    std::string_view key;
    std::string_view value;
  };
  // The sv suffix keeps the bytes from a NUL on, so the two-byte key "a\0" stays apart from "a",
  // whose two values join to "2 8".
  const std::vector<Call> calls = {
      {"A", "1"},
      {"a", "2"},
      {"\u00e9", "3"},   // precomposed e with acute
      {"e\u0301", "4"},  // e followed by a combining acute
      {"", "5"},
      {"a\0b"sv, "6"},
      {"a\0c"sv, "7"},
      {"a", "8"},
      {"a\0"sv, "9"},
  };
  ParsedValues values;
  for (const Call& call : calls) assign_value(values, call.key, call.value);

  const ValueMap expected = {
      {"A", "1"},           {"a", "2 8"},         {"\u00e9", "3"},
      {"e\u0301", "4"},     {"", "5"},            {"a\0b"s, "6"},
      {"a\0c"s, "7"},       {"a\0"s, "9"},
  };
  EXPECT_EQ(sorted(values), expected);
}

TEST(AssignValue, ValuesKeepEmbeddedNulBytes) {
  ParsedValues values;
  assign_value(values, "k", "x\0y"sv);
  // A single NUL byte is not an empty value: three bytes, a space and this one make five.
  assign_value(values, "k", "\0"sv);
  EXPECT_EQ(sorted(values), (ValueMap{{"k", "x\0y \0"s}}));
}

TEST(AssignValue, KeepsCopiesSoTheViewsMayDie) {
  ParsedValues values;
  {
    std::string key = "key";
    std::string value = "value";
    assign_value(values, key, value);
    // Overwriting the source buffers must not reach into the map.
    key.assign("XXX");
    value.assign("ZZZZZ");
  }
  // Both strings are destroyed by now, so only copies can still give the old bytes.
  EXPECT_EQ(sorted(values), (ValueMap{{"key", "value"}}));
}

TEST(AssignValue, EntriesGrowIndependently) {
  ParsedValues values;
  assign_value(values, "a", "1");
  assign_value(values, "b", "2");
  assign_value(values, "a", "3");
  // Joining an empty value to "2" still adds the space.
  assign_value(values, "b", "");
  EXPECT_EQ(sorted(values), (ValueMap{{"a", "1 3"}, {"b", "2 "}}));
}

}  // namespace
}  // namespace argline
