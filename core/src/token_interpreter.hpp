// Interpretation of one token at a time, so that a parse can interpret each
// token as soon as the walk finds it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "argline/parsed_values.hpp"
#include "argline/types.hpp"
#include "occurrence_finder.hpp"
#include "prefix_matcher.hpp"

namespace argline::detail {

class TokenInterpreter {
 public:
  TokenInterpreter(std::span<const std::string_view> option_names,
                   std::span<const std::string_view> prefixes,
                   std::span<const std::string_view> separators, ParsedValues& values)
      : option_names_(option_names),
        prefix_matcher_(prefixes),
        separator_finder_(separators),
        values_(values) {}

  // Stores the token's one (key, value) pair; tokens must come in text order.
  void operator()(Token token);

 private:
  std::span<const std::string_view> option_names_;
  PrefixMatcher prefix_matcher_;
  OccurrenceFinder separator_finder_;
  ParsedValues& values_;
  // Positional tokens stored under an option name so far.
  std::size_t next_slot_ = 0;
};

}  // namespace argline::detail
