// A configuration compiled once, for parsing any number of texts with it.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "argline/parsed_values.hpp"
#include "argline/types.hpp"

namespace argline {

namespace detail {
struct Compiled;
}  // namespace detail

// A ParserConfig together with every search a parse under it makes: the
// views of its lists, the tries, the automaton, the matchers and the quote
// walks, all built once by compile(). It owns the configuration's texts.
//
// Nothing in it changes after compile(), and a parse writes nothing to it:
// any number of threads may parse with one CompiledConfig at the same time,
// without a lock. It is movable and not copyable (compile the configuration
// again for another one); a move leaves every search of the moved-to object
// valid, and a moved-from CompiledConfig parses as an empty configuration
// does, with an empty config().
//
// Example:
//   const CompiledConfig compiled =
//       compile({{{"file"}}, {"--"}, {"="}, {{"\"", "\""}}});
//   run_parser("--level=3 \"my file\"", compiled);  // level = "3", file = "my file"
//   run_parser("--level=4 b c", compiled);  // level = "4", file = "b", __text = "c"
class CompiledConfig {
 public:
  CompiledConfig(CompiledConfig&& other) noexcept;
  CompiledConfig& operator=(CompiledConfig&& other) noexcept;
  CompiledConfig(const CompiledConfig&) = delete;
  CompiledConfig& operator=(const CompiledConfig&) = delete;
  ~CompiledConfig();

  // The configuration it was compiled from.
  const ParserConfig& config() const noexcept;

  // The bytes it holds, its texts and its searches: what keeping it costs.
  // Counted once, at compile().
  std::size_t footprint() const noexcept;

 private:
  friend struct detail::Compiled;

  explicit CompiledConfig(std::unique_ptr<const detail::Compiled> compiled) noexcept;

  // On the heap, so that a move leaves the searches' views of the texts
  // where they point; null once moved from.
  std::unique_ptr<const detail::Compiled> compiled_;
};

// Takes ownership of `config` and builds its searches. Never fails.
CompiledConfig compile(ParserConfig config);

// What run_parser(text, config.config()) gives, without building anything of
// the configuration again. `text` is only read, and only within its bounds;
// it need not outlive the call.
//
// Example:
//   const CompiledConfig compiled = compile({{}, {"-"}, {":"}, {}});
//   for (std::string_view line : lines) use(run_parser(line, compiled));
ParsedValues run_parser(std::string_view text, const CompiledConfig& config);

// The same parse into `into`, which is emptied first and keeps its room
// (and the rooms ParsedValues::keep_room() gave it): for a caller that
// parses line after line and is done with each result before the next.
//
// Example:
//   ParsedValues values;
//   for (std::string_view line : lines) {
//     run_parser(line, compiled, values);
//     use(values);
//   }
void run_parser(std::string_view text, const CompiledConfig& config, ParsedValues& into);

}  // namespace argline
