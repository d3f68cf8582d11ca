// Parses command lines with argline's core and prints the values of each,
// one `key=value` line each, sorted by key (the map itself has no order),
// with an empty line between lines. The configuration is compiled once and
// serves every line.
//
//   ./parse_line '/deploy web --env=prod --force' 'restart db -v'
#include <argline.hpp>

#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string_view> lines(argv + 1, argv + argc);
  if (lines.empty()) lines.push_back("/deploy web \"blue green\" --env=prod --force");

  argline::ParserConfig config;
  config.options = {{"command"}, {"service"}};
  config.prefixes = {"--", "-"};
  config.separators = {"=", ":"};
  config.quotes = {{"\"", "\""}, {"'", "'"}};
  const argline::CompiledConfig compiled = argline::compile(std::move(config));

  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) std::cout << '\n';
    const argline::ParsedValues values = argline::run_parser(lines[i], compiled);
    const std::map<std::string, std::string> sorted(values.begin(), values.end());
    for (const auto& [key, value] : sorted) {
      std::cout << key << '=' << value << '\n';
    }
  }
  return 0;
}
