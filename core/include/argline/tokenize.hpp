// Splitting one line of command text into tokens.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "argline/types.hpp"

namespace argline {

// Splits `text` at U+0020, except inside a stretch that starts with a pair's
// `open` and ends with the same pair's `close`; that stretch's content is one
// token (possibly empty) and its delimiters belong to no token. Outside a
// quote the first pair in list order whose `open` matches wins. Quotes do not
// nest; an unterminated quote runs to the end of the text. Other white space
// does not separate. The returned tokens view `text`, which must outlive them.
//
// Example, with the pair (', '):
//   tokenize("a 'b c'  d", pairs)  // {"a", "b c", "d"}
std::vector<Token> tokenize(std::string_view text, std::span<const QuotePair> pairs);

}  // namespace argline
