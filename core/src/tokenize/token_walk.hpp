// The tokenizer's walk, handing each token to a callback as it is found, so
// that a parse can interpret tokens without first collecting them.
#pragma once

#include <span>
#include <string_view>

#include "argline/types.hpp"
#include "inline_list.hpp"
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

// Calls `on_token(Token)` for every token of `text`, in text order; see
// tokenize() for the rules. Walks a block at a time where that gives the
// same tokens, a character at a time elsewhere.
template <typename OnToken>
void for_each_token(std::string_view text, std::span<const QuotePair> pairs,
                    OnToken&& on_token, const SearchPaths& paths = {}) {
  const InlineList<std::string_view> opens = opens_of(pairs);
  if (paths.blocks) {
    const BlockWalk walk(pairs, opens.items(), paths.most_searched_one_by_one);
    if (walk.fits() && utf8::walks_lead_to_lead(text)) {
      walk(text, on_token);
      return;
    }
  }
  walk_characters(text, pairs, opens.items(), paths.most_searched_one_by_one, on_token);
}

}  // namespace argline::detail
