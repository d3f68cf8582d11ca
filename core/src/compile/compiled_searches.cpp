/*
 * Builds the views and searches for one configuration, then parses texts with them. The
 * configuration's strings are first gathered into lists of views, and the token walk and the token
 * rules are built over those lists. A parse keeps its changing state in a local TokenInterpreter,
 * which the walk calls for each token.
 */
#include "compile/compiled_searches.hpp"

#include <string>
#include <vector>

#include "interpret/token_interpreter.hpp"

namespace argline::detail {
namespace {

InlineList<QuotePair> quote_pairs(const std::vector<std::vector<std::string>>& quotes) {
  InlineList<QuotePair> pairs(quotes.size());
  for (const std::vector<std::string>& entry : quotes) {
    // Entries that form no pair are skipped, so the list may end up shorter than `quotes`.
    if (forms_quote_pair(entry)) pairs.push_back({entry[0], entry[1]});
  }
  return pairs;
}

InlineList<std::string_view> views_of(const std::vector<std::string>& texts) {
  InlineList<std::string_view> views(texts.size());
  // A short string keeps its characters inside the string object itself, so even moving the
  // configuration would leave such a view dangling.
  for (const std::string& text : texts) views.push_back(text);
  return views;
}

InlineList<std::string_view> names_of(const std::vector<OptionConfig>& options) {
  InlineList<std::string_view> names(options.size());
  for (const OptionConfig& option : options) names.push_back(option.name);
  return names;
}

}  // namespace

// The four lists must be initialized before walk_ and rules_, which take spans of them; a list's
// items may lie inside the list itself.
CompiledSearches::CompiledSearches(const ParserConfig& config, const SearchPaths& paths)
    : pairs_(quote_pairs(config.quotes)),
      option_names_(names_of(config.options)),
      prefixes_(views_of(config.prefixes)),
      separators_(views_of(config.separators)),
      walk_(pairs_.items(), paths),
      rules_(option_names_.items(), prefixes_.items(), separators_.items(), paths) {}

std::size_t CompiledSearches::footprint() const noexcept {
  return pairs_.footprint() + option_names_.footprint() + prefixes_.footprint() +
         separators_.footprint() + walk_.footprint() + rules_.footprint();
}

ParsedValues CompiledSearches::parse(std::string_view text) const {
  ParsedValues values;
  parse_into(text, values);
  return values;
}

void CompiledSearches::parse_into(std::string_view text, ParsedValues& values) const {
  // Each token is interpreted as soon as the walk finds it, in text order,
  // which stores exactly what interpreting the whole token list would,
  // without holding that list.
  TokenInterpreter interpret(rules_, values, text);
  walk_(text, interpret);
  interpret.finish();
}

}  // namespace argline::detail
