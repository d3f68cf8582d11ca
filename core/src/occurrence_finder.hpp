// Which text of a list, first in list order, occurs anywhere in a token, and
// where it first occurs: the separator that splits an option token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace argline::detail {

struct Occurrence {
  std::size_t index;   // of the pattern in the list
  std::size_t offset;  // of the pattern's first occurrence in the text
  std::size_t length;  // of the pattern
};

class OccurrenceFinder {
 public:
  explicit OccurrenceFinder(std::span<const std::string_view> patterns);

  // The first pattern in list order that occurs in `text`, with the lowest
  // offset at which it occurs; nullopt when none does. The empty pattern
  // occurs at offset 0.
  std::optional<Occurrence> find(std::string_view text) {
    return nodes_.empty() ? find_one_by_one(text) : find_in_automaton(text);
  }

 private:
  static constexpr std::size_t npos = SIZE_MAX;
  // Up to this many patterns are searched for one by one. Beyond, an
  // Aho-Corasick automaton finds them all in one pass over the text, so
  // that a search costs the length of the text, however many patterns
  // there are and whatever they share.
  static constexpr std::size_t kMostSearched = 8;

  struct Node {
    std::size_t first_ending = npos;  // first pattern spelled by the path here
    std::size_t length = 0;           // of that path
    std::size_t fail = 0;             // longest proper suffix that is a node
    std::size_t output = npos;        // longest proper suffix ending a pattern
    std::uint64_t seen_in = 0;        // search in which a pattern ended here
    std::size_t parent = 0;           // where the path came from,
    unsigned char byte = 0;           // and by which byte
  };

  std::optional<Occurrence> find_one_by_one(std::string_view text) const noexcept {
    for (std::size_t index = 0; index < patterns_.size(); ++index) {
      const std::size_t offset = text.find(patterns_[index]);
      if (offset != std::string_view::npos) {
        return Occurrence{index, offset, patterns_[index].size()};
      }
    }
    return std::nullopt;
  }
  std::optional<Occurrence> find_in_automaton(std::string_view text) noexcept;
  void add_pattern(std::string_view pattern, std::size_t index);
  void link_suffixes();
  std::size_t step(std::size_t node, unsigned char byte) const noexcept;
  static std::uint64_t edge(std::size_t node, unsigned char byte) noexcept {
    return std::uint64_t{node} << 8 | byte;
  }

  std::span<const std::string_view> patterns_;
  std::vector<Node> nodes_;
  std::unordered_map<std::uint64_t, std::size_t> children_;
  std::uint64_t search_ = 0;
};

}  // namespace argline::detail
