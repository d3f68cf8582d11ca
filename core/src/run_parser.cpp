#include "argline/run_parser.hpp"

#include "inline_list.hpp"
#include "interpret/token_interpreter.hpp"
#include "parse_with.hpp"
#include "tokenize/token_walk.hpp"

namespace argline {
namespace {

detail::InlineList<QuotePair> quote_pairs(
    const std::vector<std::vector<std::string>>& quotes) {
  detail::InlineList<QuotePair> pairs(quotes.size());
  for (const std::vector<std::string>& entry : quotes) {
    if (entry.size() == 2) pairs.push_back({entry[0], entry[1]});
  }
  return pairs;
}

detail::InlineList<std::string_view> views_of(const std::vector<std::string>& texts) {
  detail::InlineList<std::string_view> views(texts.size());
  for (const std::string& text : texts) views.push_back(text);
  return views;
}

detail::InlineList<std::string_view> names_of(const std::vector<OptionConfig>& options) {
  detail::InlineList<std::string_view> names(options.size());
  for (const OptionConfig& option : options) names.push_back(option.name);
  return names;
}

}  // namespace

namespace detail {

ParsedValues parse_with(std::string text_arg, ParserConfig config_arg,
                        const SearchPaths& paths) {
  // Parameters die only at the end of the caller's expression; these locals
  // die when the parse returns: the working lists first, as they view the
  // configuration and the text, then the configuration, then the text.
  const std::string text = std::move(text_arg);
  const ParserConfig config = std::move(config_arg);
  ParsedValues values;
  const auto pairs = quote_pairs(config.quotes);
  const auto option_names = names_of(config.options);
  const auto prefixes = views_of(config.prefixes);
  const auto separators = views_of(config.separators);
  // Each token is interpreted as soon as the walk finds it, in text order,
  // which stores exactly what interpreting the whole token list would,
  // without holding that list.
  detail::TokenInterpreter interpret(option_names.items(), prefixes.items(),
                                     separators.items(), values, text, paths);
  detail::for_each_token(text, pairs.items(), interpret, paths);
  interpret.finish();
  return values;
}

}  // namespace detail

ParsedValues run_parser(std::string text, ParserConfig config) {
  return detail::parse_with(std::move(text), std::move(config), detail::SearchPaths{});
}

}  // namespace argline
