/*
 * Builds a byte trie for long pattern lists, noting in each node the lowest list index ending
 * there or below, so one walk down the text yields the earliest-listed match.
 */
#include "prefix_matcher.hpp"

#include <algorithm>

namespace argline::detail {

PrefixMatcher::PrefixMatcher(std::span<const std::string_view> patterns)
    : patterns_(patterns) {
  // An empty trie_ is what makes find() compare one by one.
  if (patterns.size() <= kMostCompared) return;
  trie_.emplace_back();
  for (std::size_t index = 0; index < patterns.size(); ++index) {
    std::size_t node = 0;
    trie_[node].first_below = std::min(trie_[node].first_below, index);
    for (char c : patterns[index]) {
      // The child's number is the slot the emplace_back below fills, so both must stay in step.
      const auto [child, added] =
          children_.try_emplace(edge(node, static_cast<unsigned char>(c)), trie_.size());
      if (added) trie_.emplace_back();
      node = child->second;
      trie_[node].first_below = std::min(trie_[node].first_below, index);
    }
    // A duplicate pattern keeps its lower index.
    trie_[node].first_ending = std::min(trie_[node].first_ending, index);
  }
}

std::size_t PrefixMatcher::find_in_trie(std::string_view text,
                                        std::size_t offset) const noexcept {
  std::size_t node = 0;
  // An empty pattern ends at the root and matches at once.
  std::size_t best = trie_[0].first_ending;
  for (std::size_t at = offset; at < text.size(); ++at) {
    // Nothing further down comes earlier in the list than what was found.
    if (trie_[node].first_below >= best) break;
    const auto child = children_.find(edge(node, static_cast<unsigned char>(text[at])));
    if (child == children_.end()) break;
    node = child->second;
    // With "ab" at 2 and "a" at 5, text "abc" takes best from npos to 5, then 2.
    best = std::min(best, trie_[node].first_ending);
  }
  return best;
}

}  // namespace argline::detail
