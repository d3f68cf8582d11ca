// Parses one command line with argline's core and prints the values, one
// `key=value` line each, sorted by key (the map itself has no order).
//
//   ./parse_line '/deploy web --env=prod --force'
#include <argline.hpp>

#include <iostream>
#include <map>
#include <string>
#include <utility>

int main(int argc, char** argv) {
  std::string line = argc > 1 ? argv[1] : "/deploy web \"blue green\" --env=prod --force";

  argline::ParserConfig config;
  config.options = {{"command"}, {"service"}};
  config.prefixes = {"--", "-"};
  config.separators = {"=", ":"};
  config.quotes = {{"\"", "\""}, {"'", "'"}};

  const argline::ParsedValues values = argline::run_parser(std::move(line), std::move(config));
  const std::map<std::string, std::string> sorted(values.begin(), values.end());
  for (const auto& [key, value] : sorted) {
    std::cout << key << '=' << value << '\n';
  }
  return 0;
}
