// Decoding fuzzer bytes into a text and a ParserConfig.
//
// The input is read as lines (split at '\n'). The first byte of a line says
// what the rest of the line is:
//   t  a piece of the text; several t lines are joined with '\n'
//   o  an option name
//   p  a prefix
//   s  a separator
//   q  a quote entry: the rest split at '\t' into its texts, so "q" alone is
//      one empty text and "q'\t'" is the pair (', ')
//   Q  a quote entry with no texts
// Lines with any other first byte are ignored. Every byte string decodes to
// something, and a seed stays readable and editable by hand:
//
//   t--name='a b' c
//   ofile
//   p--
//   s=
//   q'	'
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "argline/types.hpp"

namespace argline::fuzz {

struct FuzzInput {
  std::string text;
  ParserConfig config;
};

// Lists stay small: enough for every interaction between entries, and the
// work per call stays bounded so that the fuzzer explores rather than waits.
inline constexpr std::size_t kMaxEntries = 16;

inline std::vector<std::string> split_at_tab(std::string_view rest) {
  std::vector<std::string> texts;
  for (;;) {
    const std::size_t tab = rest.find('\t');
    texts.emplace_back(rest.substr(0, tab));
    if (tab == std::string_view::npos) return texts;
    rest.remove_prefix(tab + 1);
  }
}

inline FuzzInput decode_input(std::string_view bytes) {
  FuzzInput input;
  bool has_text = false;
  ParserConfig& config = input.config;
  while (!bytes.empty()) {
    const std::size_t newline = bytes.find('\n');
    const std::string_view line = bytes.substr(0, newline);
    bytes.remove_prefix(newline == std::string_view::npos ? bytes.size()
                                                          : newline + 1);
    if (line.empty()) continue;
    const std::string_view rest = line.substr(1);
    switch (line.front()) {
      case 't':
        if (has_text) input.text.push_back('\n');
        input.text.append(rest);
        has_text = true;
        break;
      case 'o':
        if (config.options.size() < kMaxEntries) {
          config.options.push_back({std::string(rest)});
        }
        break;
      case 'p':
        if (config.prefixes.size() < kMaxEntries) config.prefixes.emplace_back(rest);
        break;
      case 's':
        if (config.separators.size() < kMaxEntries) {
          config.separators.emplace_back(rest);
        }
        break;
      case 'q':
        if (config.quotes.size() < kMaxEntries) {
          config.quotes.push_back(split_at_tab(rest));
        }
        break;
      case 'Q':
        if (config.quotes.size() < kMaxEntries) config.quotes.emplace_back();
        break;
      default:
        break;
    }
  }
  return input;
}

}  // namespace argline::fuzz
