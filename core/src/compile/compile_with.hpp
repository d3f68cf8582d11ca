// compile() with a choice of searches, for checking each fast search of a
// compiled configuration against the plain one it stands in for.
#pragma once

#include "argline/compiled_config.hpp"
#include "argline/types.hpp"
#include "search/search_paths.hpp"

namespace argline::detail {

// compile(config) with the searches `paths` names.
//
// Example, every list searched entry by entry and the text a character at a
// time:
//   run_parser(text, compile_with(config, {.most_searched_one_by_one =
//                                              kAlwaysOneByOne,
//                                          .blocks = false}));
CompiledConfig compile_with(ParserConfig config, const SearchPaths& paths);

}  // namespace argline::detail
