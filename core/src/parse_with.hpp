// run_parser with a choice of searches, for checking each fast search
// against the plain one it stands in for; compile_with is the same choice
// for a compiled configuration.
#pragma once

#include <string>

#include "argline/parsed_values.hpp"
#include "argline/types.hpp"
#include "compile/compile_with.hpp"
#include "search/search_paths.hpp"

namespace argline::detail {

// What run_parser(text, config) gives, found with the searches `paths` names.
//
// Example, every list searched entry by entry and the text a character at a
// time:
//   parse_with(text, config, {.most_searched_one_by_one = kAlwaysOneByOne,
//                             .blocks = false});
ParsedValues parse_with(std::string text, ParserConfig config, const SearchPaths& paths);

}  // namespace argline::detail
