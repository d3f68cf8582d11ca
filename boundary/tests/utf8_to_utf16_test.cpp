#include "utf8_to_utf16.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utf16_to_utf8.hpp"

namespace argline::boundary {
namespace {

std::u16string converted(const std::string& bytes) {
  std::u16string out(bytes.size(), u'\0');
  out.resize(utf8_to_utf16(bytes.data(), bytes.size(), out.data()));
  return out;
}

TEST(Utf8ToUtf16, ReadsEveryWidth) {
  struct Case {
    std::string bytes;
    std::u16string units;
  };
  const std::vector<Case> cases = {
      {"", u""},
      {"abc", u"abc"},
      // ASCII runs of eight beside wider characters, at every alignment.
      {"abcdefgh\xC3\xBCijk", u"abcdefgh\u00fcijk"},
      {"a\xC3\xBC" "bcdefghij", u"a\u00fcbcdefghij"},
      {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", u"\u0080\u07FF\u0800\uFFFF"},
      {"x\xF0\x9F\x98\x80y", u"x\U0001F600y"},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
      {"\xEF\xBF\xBD", u"\uFFFD"},
      // A sequence cut short at the end is dropped, not read past.
      {"ab\xE2\x80", u"ab"},
      {"\xF0\x9F\x98", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted(c.bytes), c.units) << "bytes: " << c.bytes.size();
  }
}

// Every width of character, after every length of ASCII run, comes back
// as it went in through the other conversion.
TEST(Utf8ToUtf16, UndoesUtf16ToUtf8) {
  const std::vector<std::u16string> characters = {u"a", u"\u00e9", u"\u65e5", u"\U0001F600"};
  for (std::size_t run = 0; run < 20; ++run) {
    for (const std::u16string& character : characters) {
      std::u16string units(run, u'x');
      units += character;
      units += std::u16string(run % 9, u'y');
      units += character;
      std::string bytes(kMostUtf8BytesPerUnit * units.size(), '\0');
      bytes.resize(utf16_to_utf8(units.data(), units.size(), bytes.data()));
      EXPECT_EQ(converted(bytes), units) << "run " << run << ", units " << units.size();
    }
  }
}

}  // namespace
}  // namespace argline::boundary
