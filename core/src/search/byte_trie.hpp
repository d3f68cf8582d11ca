// A trie of byte strings that remembers, at every node, which entry of the
// list it was built from comes first: the one structure behind both the
// prefix matcher and the occurrence finder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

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

  // Every text of `texts` as its entry, in list order.
  //
  // Example:
  //   ByteTrie trie(std::vector<std::string_view>{"ab", "a"});
  //   trie[trie.child(ByteTrie::kRoot, 'a')].first_ending  // 1
  explicit ByteTrie(std::span<const std::string_view> texts) : nodes_(1) {
    root_children_.fill(npos);
    for (std::size_t index = 0; index < texts.size(); ++index) add(texts[index], index);
  }

  // The node reached from `node` by `byte`, or npos.
  std::size_t child(std::size_t node, unsigned char byte) const noexcept {
    if (node == kRoot) return root_children_[byte];
    const auto found = children_.find(edge(node, byte));
    return found == children_.end() ? npos : found->second;
  }

  const Node& operator[](std::size_t node) const noexcept { return nodes_[node]; }
  std::size_t size() const noexcept { return nodes_.size(); }

 private:
  void add(std::string_view text, std::size_t index);
  static std::uint64_t edge(std::size_t node, unsigned char byte) noexcept {
    return std::uint64_t{node} << 8 | byte;
  }

  std::vector<Node> nodes_;
  std::unordered_map<std::uint64_t, std::size_t> children_;
  // The root's children apart, in a table: a search returns to the root at
  // most bytes of a text, which mostly start no pattern.
  std::array<std::size_t, 256> root_children_;
};

}  // namespace argline::detail
