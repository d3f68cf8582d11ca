#include "packed_input.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace argline::boundary {
namespace {

using namespace std::string_literals;

// Rows give the shape without its first word, which the test fills in.
struct Row {
  const char* name;
  std::string packed;
  std::vector<std::int32_t> words;
};

std::vector<std::int32_t> shape_of(const std::vector<std::int32_t>& words) {
  std::vector<std::int32_t> shape{static_cast<std::int32_t>(words.size() + 1)};
  shape.insert(shape.end(), words.begin(), words.end());
  return shape;
}

TEST(UnpackConfig, GivesEveryListInOrder) {
  // Lengths count UTF-16 code units: 1 for characters of 1 to 3 bytes
  // (U+FFFD, which a lone surrogate has become, among them), 2 for 4 bytes.
  const std::string packed = "file\0\xC3\xA9\0--\0\0=\0\xF0\x9F\x98\x80\0\xEF\xBF\xBD\0a\0b\0c\0"s;
  const auto config = unpack_config(packed, shape_of({2, 4, 1, 2, 2, 0, 1, 1, 3, 2, 2, 1, 3, 1, 1, 1, 0}));
  ASSERT_TRUE(config.has_value());
  ASSERT_EQ(config->options.size(), 2u);
  EXPECT_EQ(config->options[0].name, "file");
  EXPECT_EQ(config->options[1].name, "\xC3\xA9");
  EXPECT_EQ(config->prefixes, (std::vector<std::string>{"--", ""}));
  EXPECT_EQ(config->separators, (std::vector<std::string>{"="}));
  EXPECT_EQ(config->quotes, (std::vector<std::vector<std::string>>{
                                {"\xF0\x9F\x98\x80", "\xEF\xBF\xBD"}, {"a", "b", "c"}, {}}));
}

TEST(UnpackConfig, EmptyListsAndTextsHoldingNul) {
  const auto empty = unpack_config("", shape_of({0, 0, 0, 0}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->options.empty() && empty->prefixes.empty() && empty->quotes.empty());
  // A text may hold U+0000 itself: its length, not the terminator, ends it.
  const auto nul = unpack_config("a\0b\0\0"s, shape_of({0, 2, 3, 0, 0, 0}));
  ASSERT_TRUE(nul.has_value());
  EXPECT_EQ(nul->prefixes, (std::vector<std::string>{"a\0b"s, ""}));
}

TEST(UnpackConfig, RefusesWhatDoesNotFitTogether) {
  const std::vector<Row> rows = {
      {"a length past the end", "ab\0"s, {0, 1, 5, 0, 0}},
      {"no terminator after a text", "abc"s, {0, 1, 2, 0, 0}},
      {"bytes left over", "a\0b\0"s, {0, 1, 1, 0, 0}},
      {"words left over", "a\0"s, {0, 1, 1, 0, 0, 7}},
      {"words missing", "a\0"s, {0, 1, 1}},
      {"a negative count", ""s, {0, -1, 0, 0}},
      {"a negative length", "a\0"s, {0, 1, -1, 0, 0}},
      {"half of a four-byte character", "\xF0\x9F\x98\x80\0"s, {0, 1, 1, 0, 0}},
      {"a count far beyond the words", ""s, {0x7fffffff, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(unpack_config(row.packed, shape_of(row.words)).has_value());
  }
  // The first word must count the words in use, within the array.
  const std::vector<std::int32_t> shape = {9, 0, 0, 0, 0};
  EXPECT_FALSE(unpack_config("", shape).has_value());
  EXPECT_FALSE(unpack_config("", std::vector<std::int32_t>{}).has_value());
  EXPECT_FALSE(unpack_config("", std::vector<std::int32_t>{0}).has_value());
}

}  // namespace
}  // namespace argline::boundary
