#include "search/byte_trie.hpp"

#include <algorithm>

namespace argline::detail {

void ByteTrie::add(std::string_view text, std::size_t index) {
  std::size_t node = kRoot;
  nodes_[node].first_below = std::min(nodes_[node].first_below, index);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const auto [next, added] = children_.try_emplace(edge(node, byte), nodes_.size());
    if (added) {
      nodes_.push_back(Node{.length = nodes_[node].length + 1, .parent = node, .byte = byte});
      if (node == kRoot) root_children_[byte] = next->second;
    }
    node = next->second;
    nodes_[node].first_below = std::min(nodes_[node].first_below, index);
  }
  nodes_[node].first_ending = std::min(nodes_[node].first_ending, index);
}

}  // namespace argline::detail
