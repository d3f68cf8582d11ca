// The list that keeps its first items in place: however many items come,
// and whatever count it was told to expect, it keeps them all, in order.

#include <vector>

#include <gtest/gtest.h>

#include "inline_list.hpp"

namespace argline::detail {
namespace {

TEST(InlineList, KeepsEveryItemWhateverCountItExpected) {
  for (const std::size_t expected : {0u, 1u, 2u, 3u, 10u}) {
    for (const int count : {0, 1, 2, 3, 9}) {
      SCOPED_TRACE(::testing::Message() << "expected " << expected << ", pushed " << count);
      InlineList<int, 2> list(expected);
      std::vector<int> pushed;
      for (int i = 0; i < count; ++i) {
        list.push_back(100 + i);
        pushed.push_back(100 + i);
      }
      EXPECT_EQ(std::vector<int>(list.items().begin(), list.items().end()), pushed);
    }
  }
}

}  // namespace
}  // namespace argline::detail
