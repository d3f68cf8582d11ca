// A trie of byte strings in which a run of bytes that no two texts part at
// is one node: its size follows the number of texts, not their bytes, so
// that a list of long texts is built in about one pass over them. Every
// node remembers which entry of the list comes first at or below it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "search/edge_table.hpp"

namespace argline::detail {

class PrefixTree {
 public:
  static constexpr std::size_t npos = SIZE_MAX;

  // Every text of `texts` as its entry, in list order; views the texts,
  // which must outlive it.
  explicit PrefixTree(std::span<const std::string_view> texts);

  // The index of the first text in list order that `text` holds at `offset`
  // (offset <= text.size()), or npos.
  //
  // Example, texts {"--", "-"}: find("--a", 0) == 0, find("-a", 0) == 1.
  std::size_t find(std::string_view text, std::size_t offset) const noexcept;

  // The bytes it holds on the heap.
  std::size_t footprint() const noexcept {
    return nodes_.capacity() * sizeof(Node) + edges_.footprint();
  }

 private:
  static constexpr std::size_t kRoot = 0;

  struct Node {
    // The bytes from the parent's end to this node's end, in a text.
    const char* label = nullptr;
    std::size_t label_length = 0;
    std::size_t first_ending = npos;  // first entry spelled by the path here
    std::size_t first_below = npos;   // first entry here or further down
  };

  std::size_t child(std::size_t node, unsigned char byte) const noexcept {
    return node == kRoot ? root_children_[byte] : edges_.find(node, byte);
  }
  void add(std::string_view text, std::size_t index);
  std::size_t add_node(std::size_t parent, std::string_view label, std::size_t index);
  void link(std::size_t parent, unsigned char byte, std::size_t node);

  std::vector<Node> nodes_;
  EdgeTable edges_;
  // The root's children apart, in a table: most searches start there.
  std::array<std::size_t, 256> root_children_;
};

}  // namespace argline::detail
