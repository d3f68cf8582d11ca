// The prefix tree and the byte trie's automaton against searching the list
// entry by entry, on lists made to part inside shared heads, repeat texts,
// hold the empty text and list a text after one of its own heads.

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "search/occurrence_finder.hpp"
#include "search/prefix_matcher.hpp"

namespace argline::detail {
namespace {

// Lengths run from 0 to `longest` inclusive, so the empty text can turn up in a list or as a
// searched text. The generator is taken by reference: each call draws on from where the last one
// stopped.
std::vector<std::string> random_texts(std::mt19937& random, std::size_t count,
                                      std::size_t longest) {
  // Three letters, so that texts share heads and part at every depth.
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) {
    std::string text(random() % (longest + 1), ' ');
    for (char& c : text) c = static_cast<char>('a' + random() % 3);
    texts.push_back(text);
  }
  return texts;
}

// The views borrow the strings' bytes, so `texts` must outlive the result and stay unchanged while
// it is in use.
std::vector<std::string_view> views(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

struct Lists {
  std::string name;
  std::vector<std::string> texts;
};

// The fixed seed gives both tests the same lists on each call.
std::vector<Lists> lists() {
  std::vector<Lists> made = {
      {"a text after its own head", {"abcd", "ab", "abce", "b"}},
      {"a head after its text", {"ab", "abcd", "a"}},
      {"parting inside a label", {"xyzzy", "xyq", "xyzzz", "x"}},
      {"repeated texts", {"aa", "aa", "a", "a"}},
      {"the empty text late", {"ba", "bb", "", "a"}},
      {"the empty text first", {"", "a"}},
      {"bytes past ASCII", {"\xC3\xA9", "\xC3\xA8x", "\xC3", "\xFF\x00z"}},
  };
  std::mt19937 random(20);
  for (int round = 0; round < 40; ++round) {
    // Round 0 makes a list of one text and round 39 a list of 40, each text at most 6 letters
    // long.
    made.push_back({"random " + std::to_string(round), random_texts(random, 1 + round, 6)});
  }
  return made;
}

TEST(TrieSearch, PrefixTreeFindsWhatComparingFinds) {
  std::mt19937 random(21);
  for (const Lists& list : lists()) {
    const std::vector<std::string_view> patterns = views(list.texts);
    const PrefixMatcher tree(patterns, 0);
    // Only the second argument differs between the two matchers, so a mismatch comes from the way
    // of searching, not from the patterns.
    const PrefixMatcher compared(patterns, kAlwaysOneByOne);
    for (const std::string& text : random_texts(random, 60, 9)) {
      // The end of the text is tried too, where no bytes are left for a non-empty pattern.
      for (std::size_t offset = 0; offset <= text.size(); ++offset) {
        EXPECT_EQ(tree.find(text, offset), compared.find(text, offset))
            << list.name << ": \"" << text << "\" at " << offset;
      }
    }
    // Random texts hold only a, b and c, so entries such as "xyzzy" are matched in full only here.
    for (const std::string& text : list.texts) {
      EXPECT_EQ(tree.find(text, 0), compared.find(text, 0)) << list.name << ": " << text;
    }
  }
}

TEST(TrieSearch, AutomatonFindsWhatSearchingEachFinds) {
  std::mt19937 random(22);
  for (const Lists& list : lists()) {
    const std::vector<std::string_view> patterns = views(list.texts);
    const OccurrenceFinder automaton(patterns, 0);
    const OccurrenceFinder each(patterns, kAlwaysOneByOne);
    // One `marks` serves both finders and all texts of a list, so a result that depended on what
    // an earlier call left there could show up as a mismatch.
    OccurrenceFinder::Marks marks;
    for (const std::string& text : random_texts(random, 60, 12)) {
      const auto fast = automaton.find(text, marks);
      const auto plain = each.find(text, marks);
      // This must stop the test rather than just record a failure, since `plain` is dereferenced
      // below once `fast` is known to hold a value.
      ASSERT_EQ(fast.has_value(), plain.has_value()) << list.name << ": " << text;
      if (!fast) continue;
      // For a list like "aa", "aa" the offset and length are the same for either entry; only the
      // index tells which one was reported.
      EXPECT_EQ(fast->index, plain->index) << list.name << ": " << text;
      EXPECT_EQ(fast->offset, plain->offset) << list.name << ": " << text;
      EXPECT_EQ(fast->length, plain->length) << list.name << ": " << text;
    }
  }
}

}  // namespace
}  // namespace argline::detail
