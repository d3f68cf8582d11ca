/*
 * Turns a ParserConfig into an object that can parse many texts. compile() moves the configuration
 * into one heap-allocated Compiled, whose searches are built as views into it, and run_parser()
 * hands each text to those searches. The CompiledConfig handle owns just a pointer, so moving the
 * handle leaves the views valid. Every accessor goes through Compiled::of(), which also gives a
 * moved-from handle something to read.
 */
#include "argline/compiled_config.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "compile/compile_with.hpp"
#include "compile/compiled_searches.hpp"

namespace argline {
namespace detail {
namespace {

// A string's own heap bytes: none while it fits in place.
std::size_t heap_bytes(const std::string& text) {
  // An empty string's capacity is the room it has in place; a larger capacity means a heap buffer,
  // which has one more byte for the terminating null.
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

std::size_t heap_bytes(const std::vector<std::string>& texts) {
  std::size_t bytes = texts.capacity() * sizeof(std::string);
  for (const std::string& text : texts) bytes += heap_bytes(text);
  return bytes;
}

std::size_t heap_bytes(const ParserConfig& config) {
  // Capacities are counted, not sizes, since unused slots take memory too. The inner vectors'
  // headers lie in the outer buffer counted here; their own buffers are added by the loops.
  std::size_t bytes = config.options.capacity() * sizeof(OptionConfig) +
                      heap_bytes(config.prefixes) + heap_bytes(config.separators) +
                      config.quotes.capacity() * sizeof(std::vector<std::string>);
  for (const OptionConfig& option : config.options) bytes += heap_bytes(option.name);
  for (const std::vector<std::string>& entry : config.quotes) bytes += heap_bytes(entry);
  return bytes;
}

}  // namespace

// A configuration and its searches, in one place that never moves.
struct Compiled {
  Compiled(ParserConfig config_arg, const SearchPaths& paths)
      : config(std::move(config_arg)),
        searches(config, paths),
        footprint(sizeof(Compiled) + heap_bytes(config) + searches.footprint()) {}

  const ParserConfig config;
  const CompiledSearches searches;  // views `config`, so built after it
  // Members are initialized in declaration order, so this one must stay below the two it measures.
  const std::size_t footprint;

  static CompiledConfig make(ParserConfig config, const SearchPaths& paths) {
    return CompiledConfig(std::make_unique<const Compiled>(std::move(config), paths));
  }

  // What `compiled` holds; for a moved-from one, the empty configuration.
  static const Compiled& of(const CompiledConfig& compiled) noexcept {
    if (compiled.compiled_) return *compiled.compiled_;
    // Built once, never changed: as safe to share between threads as any
    // other CompiledConfig.
    static const Compiled empty(ParserConfig{}, SearchPaths{});
    return empty;
  }
};

CompiledConfig compile_with(ParserConfig config, const SearchPaths& paths) {
  return Compiled::make(std::move(config), paths);
}

}  // namespace detail

CompiledConfig::CompiledConfig(std::unique_ptr<const detail::Compiled> compiled) noexcept
    : compiled_(std::move(compiled)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete Compiled to
// delete it.
CompiledConfig::CompiledConfig(CompiledConfig&& other) noexcept = default;
CompiledConfig& CompiledConfig::operator=(CompiledConfig&& other) noexcept = default;
CompiledConfig::~CompiledConfig() = default;

// The reference points into the heap object, so it survives a move of the handle but not the
// destruction of the final owner.
const ParserConfig& CompiledConfig::config() const noexcept {
  return detail::Compiled::of(*this).config;
}

std::size_t CompiledConfig::footprint() const noexcept {
  return detail::Compiled::of(*this).footprint;
}

CompiledConfig compile(ParserConfig config) {
  return detail::compile_with(std::move(config), detail::SearchPaths{});
}

ParsedValues run_parser(std::string_view text, const CompiledConfig& config) {
  return detail::Compiled::of(config).searches.parse(text);
}

void run_parser(std::string_view text, const CompiledConfig& config, ParsedValues& into) {
  // parse_into() requires an empty map, so the results of an earlier parse go first.
  into.clear();
  detail::Compiled::of(config).searches.parse_into(text, into);
}

}  // namespace argline
