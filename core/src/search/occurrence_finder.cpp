#include "search/occurrence_finder.hpp"

#include <algorithm>

namespace argline::detail {

OccurrenceFinder::OccurrenceFinder(std::span<const std::string_view> patterns,
                                   std::size_t most_searched)
    : patterns_(patterns) {
  if (patterns.size() <= most_searched) return;
  trie_.emplace(patterns);
  link_suffixes();
}

// A node's suffix links lead to shorter paths only, so linking the nodes by
// increasing length finds every link it follows already made.
void OccurrenceFinder::link_suffixes() {
  const ByteTrie& trie = *trie_;
  links_.assign(trie.size(), Links{});
  // Counted into place by length, which a sort would do in more than
  // linear time.
  std::size_t longest = 0;
  for (std::size_t node = 1; node < trie.size(); ++node) {
    longest = std::max(longest, trie[node].length);
  }
  std::vector<std::size_t> starts(longest + 2, 0);
  for (std::size_t node = 1; node < trie.size(); ++node) ++starts[trie[node].length + 1];
  for (std::size_t length = 1; length < starts.size(); ++length) {
    starts[length] += starts[length - 1];
  }
  std::vector<std::size_t> by_length(trie.size() - 1);
  for (std::size_t node = 1; node < trie.size(); ++node) {
    by_length[starts[trie[node].length]++] = node;
  }
  for (std::size_t node : by_length) {
    const std::size_t parent = trie[node].parent;
    Links& linked = links_[node];
    linked.fail = parent == ByteTrie::kRoot ? ByteTrie::kRoot
                                            : step(links_[parent].fail, trie[node].byte);
    linked.output = linked.fail != ByteTrie::kRoot && trie[linked.fail].first_ending != npos
                        ? linked.fail
                        : links_[linked.fail].output;
  }
}

std::size_t OccurrenceFinder::step(std::size_t node, unsigned char byte) const noexcept {
  const ByteTrie& trie = *trie_;
  for (;;) {
    const std::size_t next = trie.child(node, byte);
    if (next != ByteTrie::npos) return next;
    if (node == ByteTrie::kRoot) return ByteTrie::kRoot;
    node = links_[node].fail;
  }
}

std::optional<Occurrence> OccurrenceFinder::find_in_automaton(std::string_view text,
                                                              Marks& marks) const {
  const ByteTrie& trie = *trie_;
  // Cleared at the first search, so that a parse with no option token to
  // search does nothing for them.
  std::uint64_t* const seen_in = marks.seen_in(trie.size());
  const std::uint64_t search = ++marks.search_;
  // The empty pattern occurs at once; only patterns listed before it can
  // still win.
  Occurrence best{trie[ByteTrie::kRoot].first_ending, 0, 0};
  std::size_t node = ByteTrie::kRoot;
  for (std::size_t at = 0; at < text.size() && best.index != 0; ++at) {
    // At the root, a byte that starts no pattern leads back to it, and the
    // root ends at most the empty pattern, counted above: such bytes are
    // passed with one look each.
    if (node == ByteTrie::kRoot) {
      while (at < text.size() &&
             trie.child(ByteTrie::kRoot, static_cast<unsigned char>(text[at])) == npos) {
        ++at;
      }
      if (at == text.size()) break;
    }
    node = step(node, static_cast<unsigned char>(text[at]));
    std::size_t ending = trie[node].first_ending != npos ? node : links_[node].output;
    // Each pattern is met first at its first occurrence. A pattern met
    // before means all its suffixes were met before too, so the walk down
    // the suffixes stops there, and every pattern costs one visit a search.
    while (ending != npos && seen_in[ending] != search) {
      seen_in[ending] = search;
      const ByteTrie::Node& found = trie[ending];
      if (found.first_ending < best.index) {
        best = {found.first_ending, at + 1 - found.length, found.length};
      }
      ending = links_[ending].output;
    }
  }
  if (best.index == npos) return std::nullopt;
  return best;
}

}  // namespace argline::detail
