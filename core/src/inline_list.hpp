// A list that keeps its first few items in place and only allocates beyond
// them. Configurations are short lists, and a call should not pay an
// allocation per list for them.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace argline::detail {

template <typename T, std::size_t kInline = 8>
class InlineList {
 public:
  // `expected` items need no allocation when they fit in place.
  explicit InlineList(std::size_t expected) {
    if (expected > kInline) spilled_.reserve(expected);
  }

  // Past the items that fit in place, all of them move to the heap: no
  // number of items writes outside the array, whatever `expected` said.
  void push_back(const T& item) {
    if (spilled_.empty() && size_ < kInline) {
      inline_[size_++] = item;
      return;
    }
    if (spilled_.empty()) spilled_.assign(inline_.begin(), inline_.begin() + size_);
    spilled_.push_back(item);
  }

  // The bytes it holds on the heap.
  std::size_t footprint() const noexcept { return spilled_.capacity() * sizeof(T); }

  std::span<const T> items() const noexcept {
    return spilled_.empty() ? std::span<const T>(inline_.data(), size_)
                            : std::span<const T>(spilled_);
  }

 private:
  std::array<T, kInline> inline_{};
  std::size_t size_ = 0;
  std::vector<T> spilled_;
};

}  // namespace argline::detail
