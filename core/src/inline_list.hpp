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
  explicit InlineList(std::size_t capacity) {
    if (capacity > kInline) spilled_.reserve(capacity);
  }

  void push_back(const T& item) {
    if (spilled_.capacity() > 0) {
      spilled_.push_back(item);
    } else {
      inline_[size_++] = item;
    }
  }

  std::span<const T> items() const noexcept {
    return spilled_.capacity() > 0 ? std::span<const T>(spilled_)
                                   : std::span<const T>(inline_.data(), size_);
  }

 private:
  std::array<T, kInline> inline_{};
  std::size_t size_ = 0;
  std::vector<T> spilled_;
};

}  // namespace argline::detail
