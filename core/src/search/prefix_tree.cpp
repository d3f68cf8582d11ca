#include "search/prefix_tree.hpp"

#include <algorithm>

#include "search/bytes.hpp"

namespace argline::detail {
namespace {

std::size_t common_length(const char* a, std::size_t a_length, std::string_view b) noexcept {
  const std::size_t most = std::min(a_length, b.size());
  std::size_t at = 0;
  while (at < most && a[at] == b[at]) ++at;
  return at;
}

}  // namespace

PrefixTree::PrefixTree(std::span<const std::string_view> texts) : nodes_(1) {
  root_children_.fill(npos);
  // A text adds at most two nodes: its own end and the node it parts at.
  nodes_.reserve(1 + 2 * texts.size());
  edges_.reserve(2 * texts.size());
  for (std::size_t index = 0; index < texts.size(); ++index) add(texts[index], index);
}

void PrefixTree::link(std::size_t parent, unsigned char byte, std::size_t node) {
  if (parent == kRoot) {
    root_children_[byte] = node;
  } else {
    edges_.add(parent, byte, node);
  }
}

std::size_t PrefixTree::add_node(std::size_t parent, std::string_view label, std::size_t index) {
  const std::size_t added = nodes_.size();
  nodes_.push_back(Node{label.data(), label.size(), npos, index});
  link(parent, static_cast<unsigned char>(label[0]), added);
  return added;
}

void PrefixTree::add(std::string_view text, std::size_t index) {
  std::size_t node = kRoot;
  // Entries come in list order: a node's first entry below is the first
  // that reached it, and none is smaller than `index` later.
  if (nodes_[kRoot].first_below == npos) nodes_[kRoot].first_below = index;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto byte = static_cast<unsigned char>(rest[0]);
    const std::size_t next = child(node, byte);
    if (next == npos) {
      node = add_node(node, rest, index);
      break;
    }
    const std::size_t shared =
        common_length(nodes_[next].label, nodes_[next].label_length, rest);
    std::size_t below = next;
    if (shared < nodes_[next].label_length) {
      // The text parts from `next`'s label within it: the shared head
      // becomes a node of its own above `next`.
      below = nodes_.size();
      nodes_.push_back(Node{nodes_[next].label, shared, npos, nodes_[next].first_below});
      if (node == kRoot) {
        root_children_[byte] = below;
      } else {
        edges_.redirect(node, byte, below);
      }
      nodes_[next].label += shared;
      nodes_[next].label_length -= shared;
      edges_.add(below, static_cast<unsigned char>(nodes_[next].label[0]), next);
    }
    node = below;
    rest.remove_prefix(shared);
  }
  nodes_[node].first_ending = std::min(nodes_[node].first_ending, index);
}

std::size_t PrefixTree::find(std::string_view text, std::size_t offset) const noexcept {
  std::size_t node = kRoot;
  std::size_t best = nodes_[kRoot].first_ending;
  std::size_t at = offset;
  while (at < text.size()) {
    // Nothing further down comes earlier in the list than what was found.
    if (nodes_[node].first_below >= best) break;
    const std::size_t next = child(node, static_cast<unsigned char>(text[at]));
    if (next == npos) break;
    const Node& found = nodes_[next];
    // No text ends inside a label: a label the text does not hold whole
    // ends the search.
    if (found.label_length > text.size() - at ||
        !same_bytes(found.label, text.data() + at, found.label_length)) {
      break;
    }
    at += found.label_length;
    node = next;
    best = std::min(best, found.first_ending);
  }
  return best;
}

}  // namespace argline::detail
