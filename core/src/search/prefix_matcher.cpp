#include "search/prefix_matcher.hpp"

#include <algorithm>

namespace argline::detail {

std::size_t PrefixMatcher::find_in_trie(std::string_view text,
                                        std::size_t offset) const noexcept {
  const ByteTrie& trie = *trie_;
  std::size_t node = ByteTrie::kRoot;
  std::size_t best = trie[node].first_ending;
  for (std::size_t at = offset; at < text.size(); ++at) {
    // Nothing further down comes earlier in the list than what was found.
    if (trie[node].first_below >= best) break;
    node = trie.child(node, static_cast<unsigned char>(text[at]));
    if (node == ByteTrie::npos) break;
    best = std::min(best, trie[node].first_ending);
  }
  return best;
}

}  // namespace argline::detail
