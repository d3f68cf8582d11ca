// The tokenizer's walk, handing each token to a callback as it is found, so
// that a parse can interpret tokens without first collecting them.
#pragma once

#include <span>
#include <string_view>

#include "argline/types.hpp"
#include "inline_list.hpp"
#include "search/prefix_matcher.hpp"
#include "search/search_paths.hpp"
#include "search/utf8_structure.hpp"
#include "tokenize/block_walk.hpp"
#include "tokenize/character_walk.hpp"

namespace argline::detail {

// The opening delimiters of the pairs, in list order.
inline InlineList<std::string_view> opens_of(std::span<const QuotePair> pairs) {
  InlineList<std::string_view> opens(pairs.size());
  for (const QuotePair& pair : pairs) opens.push_back(pair.open);
  return opens;
}

// The shortest text walked by blocks is any text or one block.
static_assert(kLeastWalkedByBlocks == 0 || kLeastWalkedByBlocks == kBlockSize);

// Both walks for one list of quote pairs, built once for any number of
// texts; walking a text changes nothing in them, so several threads may walk
// with one at once. Neither copied nor moved: its parts view one another.
//
// Example, with the pair (', '):
//   const TokenWalk walk(pairs);
//   walk("a 'b c'", on_token);  // on_token("a"), on_token("b c")
//   walk("d e", on_token);      // on_token("d"), on_token("e")
class TokenWalk {
 public:
  // `pairs` must outlive the walk.
  explicit TokenWalk(std::span<const QuotePair> pairs, const SearchPaths& paths = {})
      : opens_(opens_of(pairs)),
        open_matcher_(opens_.items(), paths.most_searched_one_by_one),
        characters_(pairs, open_matcher_),
        blocks_(pairs, open_matcher_),
        by_blocks_(paths.blocks && blocks_.fits()),
        least_walked_by_blocks_(paths.least_walked_by_blocks) {}
  TokenWalk(const TokenWalk&) = delete;
  TokenWalk& operator=(const TokenWalk&) = delete;

  // Calls `on_token(Token)` for every token of `text`, in text order; see
  // tokenize() for the rules. Walks a block at a time where that gives the
  // same tokens and the text is long enough to gain from it, a character at
  // a time elsewhere.
  template <typename OnToken>
  void operator()(std::string_view text, OnToken&& on_token) const {
    if (by_blocks_ && text.size() >= least_walked_by_blocks_ && utf8::walks_lead_to_lead(text)) {
      blocks_(text, on_token);
    } else {
      characters_(text, on_token);
    }
  }

  // The bytes it holds on the heap.
  std::size_t footprint() const noexcept {
    return opens_.footprint() + open_matcher_.footprint();
  }

 private:
  InlineList<std::string_view> opens_;
  // The first pair, in list order, whose `open` the text holds at an offset.
  PrefixMatcher open_matcher_;
  CharacterWalk characters_;
  BlockWalk blocks_;
  bool by_blocks_;
  std::size_t least_walked_by_blocks_;
};

// Calls `on_token(Token)` for every token of `text`, with a walk built for
// this one text.
template <typename OnToken>
void for_each_token(std::string_view text, std::span<const QuotePair> pairs,
                    OnToken&& on_token, const SearchPaths& paths = {}) {
  const TokenWalk walk(pairs, paths);
  walk(text, on_token);
}

}  // namespace argline::detail
