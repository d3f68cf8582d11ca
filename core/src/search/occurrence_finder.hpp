// Which text of a list, first in list order, occurs anywhere in a token, and
// where it first occurs: the separator that splits an option token.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "search/byte_trie.hpp"
#include "search/search_paths.hpp"

namespace argline::detail {

struct Occurrence {
  std::size_t index;   // of the pattern in the list
  std::size_t offset;  // of the pattern's first occurrence in the text
  std::size_t length;  // of the pattern
};

class OccurrenceFinder {
 public:
  // What a run of searches marks in the automaton as it goes, so that each
  // search visits every pattern once. Each caller keeps its own, which is
  // what lets one finder serve several searches at once.
  class Marks {
   private:
    friend class OccurrenceFinder;

    // By node of an automaton of `nodes` nodes: the search in which a
    // pattern ending there was last met, all 0 before the first search. In
    // place for a small automaton, so that a parse allocates nothing for it.
    std::uint64_t* seen_in(std::size_t nodes) {
      if (nodes <= kInPlace) {
        if (!cleared_) std::fill_n(in_place_.begin(), nodes, std::uint64_t{0});
        cleared_ = true;
        return in_place_.data();
      }
      if (spilled_.empty()) spilled_.assign(nodes, 0);
      return spilled_.data();
    }

    static constexpr std::size_t kInPlace = 128;
    std::array<std::uint64_t, kInPlace> in_place_;
    bool cleared_ = false;
    std::vector<std::uint64_t> spilled_;
    std::uint64_t search_ = 0;
  };

  // Lists longer than `most_searched` are searched with an Aho-Corasick
  // automaton over a trie of the patterns, in one pass over the text;
  // shorter ones pattern by pattern. Both give the same answers. The finder
  // views `patterns`, which must outlive it.
  explicit OccurrenceFinder(std::span<const std::string_view> patterns,
                            std::size_t most_searched = kMostSearchedOneByOne);

  // The first pattern in list order that occurs in `text`, with the lowest
  // offset at which it occurs; nullopt when none does. The empty pattern
  // occurs at offset 0. Writes only to `marks`.
  //
  // Example, patterns {"=", ":"}: find("a:b=c", marks) gives index 0 at
  // offset 3.
  std::optional<Occurrence> find(std::string_view text, Marks& marks) const {
    return trie_ ? find_in_automaton(text, marks) : find_one_by_one(text);
  }

  // The bytes it holds on the heap.
  std::size_t footprint() const noexcept {
    return (trie_ ? trie_->footprint() : 0) + links_.capacity() * sizeof(Links);
  }

 private:
  static constexpr std::size_t npos = ByteTrie::npos;

  // What the automaton adds to each node of the trie.
  struct Links {
    std::size_t fail = 0;       // longest proper suffix that is a node
    std::size_t output = npos;  // longest proper suffix ending a pattern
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
  std::optional<Occurrence> find_in_automaton(std::string_view text, Marks& marks) const;
  void link_suffixes();
  std::size_t step(std::size_t node, unsigned char byte) const noexcept;

  std::span<const std::string_view> patterns_;
  std::optional<ByteTrie> trie_;
  std::vector<Links> links_;
};

}  // namespace argline::detail
