/*
 * Compares converted strings with their exact UTF-8 bytes, then checks the output size for the two
 * widest kinds of input.
 */
#include "utf16_to_utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace argline::boundary {
namespace {

std::string converted(const std::u16string& units) {
  // The converter is not told how much room there is, so the string starts at the worst-case size
  // and is then cut to the bytes written.
  std::string out(kMostUtf8BytesPerUnit * units.size(), '\0');
  out.resize(utf16_to_utf8(units.data(), units.size(), out.data()));
  return out;
}

TEST(Utf16ToUtf8, WritesEveryWidthAndReplacesLoneSurrogates) {
  struct Case {
    std::u16string units;
    std::string bytes;
  };
  // Some byte literals are split because a hex escape takes in every hex digit after it: "\xBC"
  // "bcdefg" in one piece would not end at BC.
  const std::vector<Case> cases = {
      {u"", ""},
      {u"abc", "abc"},
      // ASCII runs of four beside wider units, at every alignment.
      {u"abcdefgh\u00fcijk", "abcdefgh\xC3\xBCijk"},
      {u"a\u00fcbcdefg", "a\xC3\xBC" "bcdefg"},
      {u"\u07FF\u0800\uFFFF", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"x\U0001F600y", "x\xF0\x9F\x98\x80y"},
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {std::u16string{0xD800}, "\xEF\xBF\xBD"},
      {std::u16string{0xDC00, u'a'}, "\xEF\xBF\xBD" "a"},
      // A lead followed by anything but a trail is lone; so is a trail
      // before a lead.
      {std::u16string{0xD83D, u'a', 0xDE00, 0xD83D}, "\xEF\xBF\xBD" "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {std::u16string{u'a', u'b', u'c', 0xD800}, "abc\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted(c.units), c.bytes) << "units: " << c.units.size();
  }
}

TEST(Utf16ToUtf8, TakesAtMostThreeBytesAUnit) {
  // 1000 units at 3 bytes fill the buffer to its last byte.
  const std::u16string widest(1000, u'\uFFFF');
  EXPECT_EQ(converted(widest).size(), 3000u);
  std::u16string pairs;
  // 500 pairs are 1000 units, but 4 bytes a pair is only 2 a unit.
  for (int i = 0; i < 500; ++i) pairs += u"\U0001F600";
  EXPECT_EQ(converted(pairs).size(), 2000u);
}

}  // namespace
}  // namespace argline::boundary
