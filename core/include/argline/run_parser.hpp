// One complete parse, from command text and configuration to values.
#pragma once

#include <string>

#include "argline/parsed_values.hpp"
#include "argline/types.hpp"

namespace argline {

// Tokenizes `text` with the quote pairs of `config.quotes` and interprets the
// tokens with its options, prefixes and separators. Takes ownership of both
// inputs; only the returned map survives. Never fails: every input, valid
// UTF-8 or not, gives a result.
//
// Example:
//   ParserConfig config{{{"file"}}, {"--"}, {"="}, {{"\"", "\""}}};
//   run_parser("--level=3 \"my file\" extra", std::move(config));
//   // level = "3", file = "my file", __text = "extra"
ParsedValues run_parser(std::string text, ParserConfig config);

}  // namespace argline
