/*
 * Checks a table that numbers keys from 0 in the order they are added and answers -1 both for a
 * key it lacks and for one it cannot take. Each test builds its own table, so the slot numbers
 * expected follow from that test's calls alone.
 */
#include "known_keys.hpp"

#include <gtest/gtest.h>

#include <string>

namespace argline::boundary {
namespace {

TEST(KnownKeys, GivesSlotsInTurnAndFindsEachByItsBytes) {
  KnownKeys known;
  EXPECT_EQ(known.find("mode"), -1);
  EXPECT_EQ(known.add("mode"), 0);
  EXPECT_EQ(known.add("mod"), 1);
  // The explicit length keeps the NUL and the "e" after it; built from the bare literal, the key
  // would stop at "mo".
  EXPECT_EQ(known.add(std::string("mo\0e", 4)), 2);
  EXPECT_EQ(known.add(""), 3);
  EXPECT_EQ(known.find("mode"), 0);
  EXPECT_EQ(known.find("mod"), 1);
  EXPECT_EQ(known.find(std::string("mo\0e", 4)), 2);
  EXPECT_EQ(known.find(""), 3);
  EXPECT_EQ(known.find("modes"), -1);
  EXPECT_EQ(known.find("Mode"), -1);
}

TEST(KnownKeys, HoldsOnlyShortKeysAndNoMoreThanItsSlots) {
  KnownKeys known;
  const std::string longest(KnownKeys::kLongestKey, 'k');
  // One byte over the limit is refused without using up a slot, so the longest key below still
  // gets 0.
  EXPECT_EQ(known.add(longest + "k"), -1);
  EXPECT_EQ(known.find(longest + "k"), -1);
  EXPECT_EQ(known.add(longest), 0);
  for (std::size_t i = 1; i < KnownKeys::kSlots; ++i) {
    ASSERT_EQ(known.add("k" + std::to_string(i)), static_cast<std::int32_t>(i));
  }
  EXPECT_EQ(known.add("one more"), -1);
  // Every key is still found once the table is full.
  for (std::size_t i = 1; i < KnownKeys::kSlots; ++i) {
    ASSERT_EQ(known.find("k" + std::to_string(i)), static_cast<std::int32_t>(i));
  }
  EXPECT_EQ(known.find(longest), 0);
}

TEST(KnownKeys, StartsAgainOnlyWhenACallsNewKeysMightNotFit) {
  KnownKeys known;
  // Leaves exactly kMostNewPerCall slots free, which is still enough; one more key tips it over.
  const std::size_t roomy = KnownKeys::kSlots - KnownKeys::kMostNewPerCall;
  for (std::size_t i = 0; i < roomy; ++i) known.add("k" + std::to_string(i));
  known.make_room_for_a_call();
  EXPECT_EQ(known.size(), roomy);
  known.add("one more");
  known.make_room_for_a_call();
  EXPECT_EQ(known.size(), 0u);
  EXPECT_EQ(known.find("k0"), -1);
  // "k1" had slot 1 before, so 0 shows the numbering restarted.
  EXPECT_EQ(known.add("k1"), 0);
}

}  // namespace
}  // namespace argline::boundary
