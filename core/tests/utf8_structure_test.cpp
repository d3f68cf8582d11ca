// The check that lets a text be walked a block at a time. A valid text that
// fails it only loses speed, which no parse shows, so it is tested here:
// wherever a character falls against a block's edge, valid text passes and
// a character cut short or a stray continuation byte fails.

#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "search/utf8_structure.hpp"

namespace argline {
namespace {

// Two blocks, so that every offset of a block is tried, from either side of
// an edge between two blocks.
constexpr std::size_t kOffsets = 2 * 64;

constexpr std::string_view kCharacters[] = {"\xC3\xBC", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};

std::string at_offset(std::size_t offset, std::string_view bytes, std::string_view after) {
  return std::string(offset, 'a') + std::string(bytes) + std::string(after);
}

TEST(WalksLeadToLead, ValidTextPassesWhereverACharacterFalls) {
  for (std::string_view character : kCharacters) {
    for (std::size_t offset = 0; offset < kOffsets; ++offset) {
      SCOPED_TRACE(::testing::Message() << character.size() << "-byte character at " << offset);
      EXPECT_TRUE(utf8::walks_lead_to_lead(at_offset(offset, character, " b")));
      EXPECT_TRUE(utf8::walks_lead_to_lead(at_offset(offset, character, "")));
      // Two in a row: one's continuation bytes right before the other's lead.
      EXPECT_TRUE(utf8::walks_lead_to_lead(
          at_offset(offset, std::string(character) + std::string(character), " b")));
    }
  }
}

TEST(WalksLeadToLead, MisplacedContinuationBytesFailWhereverTheyFall) {
  for (std::string_view character : kCharacters) {
    for (std::size_t kept = 1; kept < character.size(); ++kept) {
      const std::string_view cut = character.substr(0, kept);
      for (std::size_t offset = 0; offset < kOffsets; ++offset) {
        SCOPED_TRACE(::testing::Message() << character.size() << "-byte character cut to "
                                          << kept << " at " << offset);
        EXPECT_FALSE(utf8::walks_lead_to_lead(at_offset(offset, cut, " b")));
        // Only the end of the text may cut the last character short.
        EXPECT_TRUE(utf8::walks_lead_to_lead(at_offset(offset, cut, "")));
      }
    }
    for (std::size_t offset = 0; offset < kOffsets; ++offset) {
      SCOPED_TRACE(::testing::Message() << character.size() << "-byte character and a stray "
                                        << "continuation byte at " << offset);
      EXPECT_FALSE(utf8::walks_lead_to_lead(at_offset(offset, character, "\x80 b")));
    }
  }
  for (std::size_t offset = 0; offset < kOffsets; ++offset) {
    SCOPED_TRACE(::testing::Message() << "a stray continuation byte at " << offset);
    EXPECT_FALSE(utf8::walks_lead_to_lead(at_offset(offset, "\xBC", " b")));
  }
}

}  // namespace
}  // namespace argline
