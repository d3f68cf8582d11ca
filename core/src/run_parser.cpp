#include "argline/run_parser.hpp"

#include <vector>

#include "token_interpreter.hpp"
#include "token_walk.hpp"

namespace argline {
namespace {

std::vector<QuotePair> quote_pairs(const std::vector<std::vector<std::string>>& quotes) {
  std::vector<QuotePair> pairs;
  for (const std::vector<std::string>& entry : quotes) {
    if (entry.size() == 2) pairs.push_back({entry[0], entry[1]});
  }
  return pairs;
}

std::vector<std::string_view> views_of(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

std::vector<std::string_view> names_of(const std::vector<OptionConfig>& options) {
  std::vector<std::string_view> names;
  names.reserve(options.size());
  for (const OptionConfig& option : options) names.push_back(option.name);
  return names;
}

}  // namespace

ParsedValues run_parser(std::string text, ParserConfig config) {
  ParsedValues values;
  // The working lists view `text` and `config`, and are declared after them
  // so that they die first.
  const std::vector<QuotePair> pairs = quote_pairs(config.quotes);
  const std::vector<std::string_view> option_names = names_of(config.options);
  const std::vector<std::string_view> prefixes = views_of(config.prefixes);
  const std::vector<std::string_view> separators = views_of(config.separators);
  // Each token is interpreted as soon as the walk finds it, in text order,
  // which stores exactly what interpreting the whole token list would,
  // without holding that list.
  detail::TokenInterpreter interpret(option_names, prefixes, separators, values);
  detail::for_each_token(text, pairs, interpret);
  return values;
}

}  // namespace argline
