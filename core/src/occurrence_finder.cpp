#include "occurrence_finder.hpp"

#include <algorithm>

namespace argline::detail {

OccurrenceFinder::OccurrenceFinder(std::span<const std::string_view> patterns)
    : patterns_(patterns) {
  if (patterns.size() <= kMostSearched) return;
  nodes_.emplace_back();
  for (std::size_t index = 0; index < patterns.size(); ++index) {
    add_pattern(patterns[index], index);
  }
  link_suffixes();
}

void OccurrenceFinder::add_pattern(std::string_view pattern, std::size_t index) {
  std::size_t node = 0;
  for (char c : pattern) {
    const auto byte = static_cast<unsigned char>(c);
    const auto [child, added] = children_.try_emplace(edge(node, byte), nodes_.size());
    if (added) {
      nodes_.push_back(
          Node{.length = nodes_[node].length + 1, .parent = node, .byte = byte});
    }
    node = child->second;
  }
  nodes_[node].first_ending = std::min(nodes_[node].first_ending, index);
}

// A node's suffix links lead to shorter paths only, so linking the nodes by
// increasing length finds every link it follows already made.
void OccurrenceFinder::link_suffixes() {
  std::vector<std::size_t> by_length(nodes_.size() - 1);
  for (std::size_t node = 1; node < nodes_.size(); ++node) by_length[node - 1] = node;
  std::stable_sort(by_length.begin(), by_length.end(),
                   [this](std::size_t a, std::size_t b) {
                     return nodes_[a].length < nodes_[b].length;
                   });
  for (std::size_t node : by_length) {
    Node& linked = nodes_[node];
    linked.fail = linked.parent == 0 ? 0 : step(nodes_[linked.parent].fail, linked.byte);
    const Node& suffix = nodes_[linked.fail];
    linked.output =
        linked.fail != 0 && suffix.first_ending != npos ? linked.fail : suffix.output;
  }
}

std::size_t OccurrenceFinder::step(std::size_t node, unsigned char byte) const noexcept {
  for (;;) {
    const auto child = children_.find(edge(node, byte));
    if (child != children_.end()) return child->second;
    if (node == 0) return 0;
    node = nodes_[node].fail;
  }
}

std::optional<Occurrence> OccurrenceFinder::find_in_automaton(
    std::string_view text) noexcept {
  ++search_;
  // The empty pattern occurs at once; only patterns listed before it can
  // still win.
  Occurrence best{nodes_[0].first_ending, 0, 0};
  std::size_t node = 0;
  for (std::size_t at = 0; at < text.size() && best.index != 0; ++at) {
    node = step(node, static_cast<unsigned char>(text[at]));
    std::size_t ending = nodes_[node].first_ending != npos ? node : nodes_[node].output;
    // Each pattern is met first at its first occurrence. A pattern met
    // before means all its suffixes were met before too, so the walk down
    // the suffixes stops there, and every pattern costs one visit a search.
    while (ending != npos && nodes_[ending].seen_in != search_) {
      Node& found = nodes_[ending];
      found.seen_in = search_;
      if (found.first_ending < best.index) {
        best = {found.first_ending, at + 1 - found.length, found.length};
      }
      ending = found.output;
    }
  }
  if (best.index == npos) return std::nullopt;
  return best;
}

}  // namespace argline::detail
