// What decides each token's key and value under one configuration, built
// once for any number of parses: the option names, and the searches for the
// prefixes and the separators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "always_inline.hpp"
#include "argline/types.hpp"
#include "search/occurrence_finder.hpp"
#include "search/prefix_matcher.hpp"
#include "search/search_paths.hpp"
#include "search/short_token_search.hpp"

namespace argline::detail {

// Where a token's separator stands: offset SIZE_MAX when none occurs.
struct SeparatorAt {
  std::size_t offset = SIZE_MAX;
  std::size_t length = 0;
};

// Holds nothing of a parse: what a parse needs of its own (the limits of its
// text, the automaton's marks) it passes in, so that several parses may use
// one TokenRules at once.
//
// Example, prefixes {"--"}, separators {"=", ":"}:
//   TokenRules rules(names, prefixes, separators);
//   OccurrenceFinder::Marks marks;
//   rules.is_option("--a:b=c", {});                 // true
//   rules.find_separator("--a:b=c", {}, marks);     // offset 5, length 1
class TokenRules {
 public:
  // Views the three lists, which must outlive it.
  TokenRules(std::span<const std::string_view> option_names,
             std::span<const std::string_view> prefixes,
             std::span<const std::string_view> separators, const SearchPaths& paths = {})
      : option_names_(option_names),
        prefix_matcher_(prefixes, paths.most_searched_one_by_one),
        separator_finder_(separators, paths.most_searched_one_by_one),
        short_prefixes_(prefixes, paths.blocks),
        short_search_(separators, paths.blocks),
        most_keys_compared_(paths.most_keys_compared) {}

  // How far the short searches may read in the tokens of one text; the
  // default reads nowhere and serves tokens from anywhere.
  struct Limits {
    std::uintptr_t prefix = 0;
    std::uintptr_t separator = 0;
  };

  // The limits for tokens that view `text`: a search may read past a
  // token's end as far as the end of `text`, never beyond it.
  Limits limits_in(std::string_view text) const noexcept {
    return {short_prefixes_.limit_in(text), short_search_.limit_in(text)};
  }

  std::span<const std::string_view> option_names() const noexcept {
    return option_names_;
  }

  // How many keys the value map compares before it hashes them.
  std::size_t most_keys_compared() const noexcept { return most_keys_compared_; }

  // Whether the token starts with one of the prefixes.
  ARGLINE_ALWAYS_INLINE bool is_option(Token token, const Limits& limits) const noexcept {
    if (ShortPrefixTest::covers(token, limits.prefix)) {
      return short_prefixes_.find(token) != ShortPrefixTest::npos;
    }
    return prefix_matcher_.find(token, 0) != PrefixMatcher::npos;
  }

  // The first separator in list order that occurs in the token, at its
  // first occurrence.
  ARGLINE_ALWAYS_INLINE SeparatorAt find_separator(Token token, const Limits& limits,
                                                   OccurrenceFinder::Marks& marks) const {
    if (ShortTokenSearch::covers(token, limits.separator)) {
      const std::size_t offset = short_search_.find(token);
      return offset == ShortTokenSearch::npos ? SeparatorAt{} : SeparatorAt{offset, 1};
    }
    const std::optional<Occurrence> found = separator_finder_.find(token, marks);
    return found ? SeparatorAt{found->offset, found->length} : SeparatorAt{};
  }

  // The bytes it holds on the heap.
  std::size_t footprint() const noexcept {
    return prefix_matcher_.footprint() + separator_finder_.footprint();
  }

 private:
  std::span<const std::string_view> option_names_;
  PrefixMatcher prefix_matcher_;
  OccurrenceFinder separator_finder_;
  ShortPrefixTest short_prefixes_;
  ShortTokenSearch short_search_;
  std::size_t most_keys_compared_;
};

}  // namespace argline::detail
