#include "search/byte_trie.hpp"

#include <algorithm>

namespace argline::detail {

ByteTrie::ByteTrie(std::span<const std::string_view> texts) : nodes_(1) {
  root_children_.fill(npos);
  std::size_t bytes = 0;
  for (const std::string_view text : texts) bytes += text.size();
  // Texts share their heads more often than not: room for a quarter of
  // their bytes as nodes first, grown by doubling past that.
  nodes_.reserve(1 + bytes / 4);
  // The path of the text added last: a text that shares its head with it
  // starts below that head without looking it up again.
  std::vector<std::size_t> path{kRoot};
  std::string_view previous;
  for (std::size_t index = 0; index < texts.size(); ++index) {
    const std::string_view text = texts[index];
    const std::size_t shared =
        static_cast<std::size_t>(std::mismatch(text.begin(), text.end(), previous.begin(),
                                               previous.end())
                                     .first -
                                 text.begin());
    path.resize(shared + 1);
    add(text, index, path);
    previous = text;
  }
}

void ByteTrie::add(std::string_view text, std::size_t index, std::vector<std::size_t>& path) {
  nodes_[kRoot].first_below = std::min(nodes_[kRoot].first_below, index);
  std::size_t node = path.back();
  // Below a node made for this text, every child is new too: no lookup.
  bool made = false;
  for (std::size_t at = path.size() - 1; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    std::size_t next = made ? npos : child(node, byte);
    if (next == npos) {
      next = add_child(node, byte);
      made = true;
    }
    node = next;
    // Entries come in list order: a node's first entry below is the first
    // that reached it.
    if (nodes_[node].first_below == npos) nodes_[node].first_below = index;
    path.push_back(node);
  }
  nodes_[node].first_ending = std::min(nodes_[node].first_ending, index);
}

std::size_t ByteTrie::add_child(std::size_t node, unsigned char byte) {
  const std::size_t added = nodes_.size();
  nodes_.push_back(Node{.length = nodes_[node].length + 1, .parent = node, .byte = byte});
  if (node == kRoot) {
    root_children_[byte] = added;
  } else {
    edges_.add(node, byte, added);
  }
  return added;
}

}  // namespace argline::detail
