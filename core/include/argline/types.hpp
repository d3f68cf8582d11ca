// The data that flows through one parse: the configuration a caller gives,
// and the views the tokenizer and the interpreter pass between them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace argline {

// One positional slot: entry i of ParserConfig::options names the i-th
// positional token.
struct OptionConfig {
  std::string name;
};

// Everything a parse is configured with. All lists keep the caller's order,
// may be empty, and may hold empty texts.
struct ParserConfig {
  std::vector<OptionConfig> options;
  std::vector<std::string> prefixes;
  std::vector<std::string> separators;
  // Only entries with exactly two texts (open, close) form a quote pair
  // (forms_quote_pair); every other entry is ignored.
  std::vector<std::vector<std::string>> quotes;
};

// The key under which positional tokens beyond the option names collect.
inline constexpr std::string_view kCollectorKey = "__text";

// Whether a `quotes` entry is a quote pair: exactly two texts, open and close.
inline bool forms_quote_pair(const std::vector<std::string>& entry) { return entry.size() == 2; }

// An opening and a closing delimiter, viewing the texts of one `quotes` entry.
struct QuotePair {
  std::string_view open;
  std::string_view close;
};

// A token is a view into the parsed text: its offset is `data() - text.data()`
// and its length is `size()`. Tokens come in text order and never overlap.
using Token = std::string_view;

}  // namespace argline
