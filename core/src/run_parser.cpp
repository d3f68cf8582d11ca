#include "argline/run_parser.hpp"

#include <utility>

#include "compile/compiled_searches.hpp"
#include "parse_with.hpp"

namespace argline {
namespace detail {

ParsedValues parse_with(std::string text_arg, ParserConfig config_arg,
                        const SearchPaths& paths) {
  // Parameters die only at the end of the caller's expression; these locals
  // die when the parse returns: the searches first, as they view the
  // configuration, then the configuration, then the text.
  const std::string text = std::move(text_arg);
  const ParserConfig config = std::move(config_arg);
  // Built in place for this one text: a configuration used once needs no
  // compiled form on the heap.
  const CompiledSearches searches(config, paths);
  return searches.parse(text);
}

}  // namespace detail

ParsedValues run_parser(std::string text, ParserConfig config) {
  return detail::parse_with(std::move(text), std::move(config), detail::SearchPaths{});
}

}  // namespace argline
