// Every search a parse makes under one configuration, built from views of
// its texts: the lists each stage takes, the token walk and the token rules;
// and the parse of a text with them.
#pragma once

#include <string_view>

#include "argline/parsed_values.hpp"
#include "argline/types.hpp"
#include "inline_list.hpp"
#include "interpret/token_rules.hpp"
#include "search/search_paths.hpp"
#include "tokenize/token_walk.hpp"

namespace argline::detail {

// Holds nothing of a parse, so that several parses may use one at once.
// Neither copied nor moved: its parts view one another.
//
// Example:
//   const CompiledSearches searches(config, {});
//   searches.parse("a --b=c");
//   searches.parse("d 'e f'");
class CompiledSearches {
 public:
  // Views `config`, which must outlive it and stay where it is.
  CompiledSearches(const ParserConfig& config, const SearchPaths& paths);
  CompiledSearches(const CompiledSearches&) = delete;
  CompiledSearches& operator=(const CompiledSearches&) = delete;

  // Tokenizes `text` with the walk and interprets each token with the
  // rules as the walk finds it.
  ParsedValues parse(std::string_view text) const;
  // The same into `values`, which must be empty.
  void parse_into(std::string_view text, ParsedValues& values) const;

  // The bytes it holds on the heap.
  std::size_t footprint() const noexcept;

 private:
  InlineList<QuotePair> pairs_;
  InlineList<std::string_view> option_names_;
  InlineList<std::string_view> prefixes_;
  InlineList<std::string_view> separators_;
  TokenWalk walk_;
  TokenRules rules_;
};

}  // namespace argline::detail
