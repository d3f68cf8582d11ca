// Which text of a list, first in list order, starts at a given offset of a
// text: the quote pair an opening delimiter selects, the prefix that makes a
// token an option.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "search/prefix_tree.hpp"
#include "search/bytes.hpp"
#include "search/search_paths.hpp"

namespace argline::detail {

class PrefixMatcher {
 public:
  static constexpr std::size_t npos = PrefixTree::npos;

  // Lists longer than `most_compared` are walked in a prefix tree, shorter
  // ones compared entry by entry; both give the same answers.
  explicit PrefixMatcher(std::span<const std::string_view> patterns,
                         std::size_t most_compared = kMostSearchedOneByOne)
      : patterns_(patterns) {
    if (patterns.size() > most_compared) tree_.emplace(patterns);
  }

  // The index of the first pattern in list order that `text` holds at
  // `offset` (offset <= text.size()), or npos.
  //
  // Example, patterns {"-", "--"}: find("--a", 0) == 0, find("x-", 1) == 0.
  std::size_t find(std::string_view text, std::size_t offset) const noexcept {
    return tree_ ? tree_->find(text, offset) : find_by_comparing(text, offset);
  }

  // The bytes it holds on the heap.
  std::size_t footprint() const noexcept { return tree_ ? tree_->footprint() : 0; }

 private:
  std::size_t find_by_comparing(std::string_view text,
                                std::size_t offset) const noexcept {
    for (std::size_t index = 0; index < patterns_.size(); ++index) {
      if (holds_at(text, offset, patterns_[index])) return index;
    }
    return npos;
  }

  std::span<const std::string_view> patterns_;
  std::optional<PrefixTree> tree_;
};

}  // namespace argline::detail
