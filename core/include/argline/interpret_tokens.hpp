// Giving every token a key and a value.
#pragma once

#include <span>
#include <string_view>

#include "argline/parsed_values.hpp"
#include "argline/types.hpp"

namespace argline {

// Stores exactly one (key, value) per token, in token order, through
// assign_value.
// - A token that starts with one of `prefixes` (first match in list order) is
//   an option. Its name starts at byte 2 of the token (moved forward to the
//   next character boundary if byte 2 is inside a character) and ends at the
//   first occurrence of the first separator, in list order, that occurs in
//   the token. The value is what follows that occurrence, with U+0022, U+0060,
//   U+201C and U+201D stripped from both ends; without a separator the name
//   runs to the end and the value is "true". A separator found before the
//   name's start gives an empty name.
// - Every other token is positional: the i-th one is stored under
//   option_names[i], and those beyond the list under "__text".
//
// Example, prefixes {"--", "-"}, separators {"="}, option_names {"file"}:
//   {"--mode=\"fast\"", "a.txt", "b", "-v"}
//   // mode = "fast", file = "a.txt", __text = "b", "" = "true"
void interpret_tokens(std::span<const Token> tokens,
                      std::span<const std::string_view> option_names,
                      std::span<const std::string_view> prefixes,
                      std::span<const std::string_view> separators, ParsedValues& values);

}  // namespace argline
