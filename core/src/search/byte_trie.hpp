// A trie of byte strings, one node per byte, that remembers at every node
// which entry of the list it was built from comes first: the structure
// under the occurrence finder's automaton.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "search/edge_table.hpp"

namespace argline::detail {

class ByteTrie {
 public:
  static constexpr std::size_t npos = SIZE_MAX;
  static constexpr std::size_t kRoot = 0;

  struct Node {
    std::size_t first_ending = npos;  // first entry spelled by the path here
    std::size_t first_below = npos;   // first entry here or further down
    std::size_t length = 0;           // of the path
    std::size_t parent = kRoot;       // where the path came from,
    unsigned char byte = 0;           // and by which byte
  };

  // Every text of `texts` as its entry, in list order. Linear in the texts'
  // bytes: each byte costs at most one lookup in a flat table.
  //
  // Example:
  //   ByteTrie trie(std::vector<std::string_view>{"ab", "a"});
  //   trie[trie.child(ByteTrie::kRoot, 'a')].first_ending  // 1
  explicit ByteTrie(std::span<const std::string_view> texts);

  // The node reached from `node` by `byte`, or npos.
  std::size_t child(std::size_t node, unsigned char byte) const noexcept {
    return node == kRoot ? root_children_[byte] : edges_.find(node, byte);
  }

  const Node& operator[](std::size_t node) const noexcept { return nodes_[node]; }
  std::size_t size() const noexcept { return nodes_.size(); }

  // The bytes it holds on the heap.
  std::size_t footprint() const noexcept {
    return nodes_.capacity() * sizeof(Node) + edges_.footprint();
  }

 private:
  void add(std::string_view text, std::size_t index, std::vector<std::size_t>& path);
  std::size_t add_child(std::size_t node, unsigned char byte);

  std::vector<Node> nodes_;
  EdgeTable edges_;
  // The root's children apart, in a table: a search returns to the root at
  // most bytes of a text, which mostly start no pattern.
  std::array<std::size_t, 256> root_children_;
};

}  // namespace argline::detail
