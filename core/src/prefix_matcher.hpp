// Which text of a list, first in list order, starts at a given offset of a
// text: the quote pair an opening delimiter selects, the prefix that makes a
// token an option.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bytes.hpp"

namespace argline::detail {

class PrefixMatcher {
 public:
  static constexpr std::size_t npos = SIZE_MAX;

  explicit PrefixMatcher(std::span<const std::string_view> patterns);

  // The index of the first pattern in list order that `text` holds at
  // `offset` (offset <= text.size()), or npos.
  std::size_t find(std::string_view text, std::size_t offset) const noexcept {
    return trie_.empty() ? find_by_comparing(text, offset) : find_in_trie(text, offset);
  }

 private:
  // Up to this many patterns are compared one by one. Beyond, a trie keeps a
  // test from costing more than the longest pattern, however many there are
  // and whatever they share.
  static constexpr std::size_t kMostCompared = 8;

  struct Node {
    std::size_t first_ending = npos;  // first pattern spelled by the path here
    std::size_t first_below = npos;   // first pattern here or further down
  };

  std::size_t find_by_comparing(std::string_view text,
                                std::size_t offset) const noexcept {
    for (std::size_t index = 0; index < patterns_.size(); ++index) {
      if (holds_at(text, offset, patterns_[index])) return index;
    }
    return npos;
  }
  std::size_t find_in_trie(std::string_view text, std::size_t offset) const noexcept;
  static std::uint64_t edge(std::size_t node, unsigned char byte) noexcept {
    return std::uint64_t{node} << 8 | byte;
  }

  std::span<const std::string_view> patterns_;
  std::vector<Node> trie_;
  std::unordered_map<std::uint64_t, std::size_t> children_;
};

}  // namespace argline::detail
