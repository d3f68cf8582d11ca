// Parsing a case both ways a caller can: with the configuration as given,
// and with the configuration compiled once. The case tables of run_parser go
// through parse_both_ways, so each of their cases checks the compiled form
// too.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "argline/compiled_config.hpp"
#include "argline/parsed_values.hpp"
#include "argline/run_parser.hpp"
#include "argline/types.hpp"

namespace argline::tests {

using Entries = std::vector<ParsedValues::Entry>;

// The entries in the order the map yields them, which callers rely on.
inline Entries in_order(const ParsedValues& values) {
  return {values.begin(), values.end()};
}

// What run_parser(text, config) gives, once run_parser(text, compile(config))
// has been seen to give the same entries, byte for byte and in the same order.
inline ParsedValues parse_both_ways(const std::string& text, const ParserConfig& config) {
  ParsedValues values = run_parser(text, config);
  EXPECT_EQ(in_order(run_parser(text, compile(config))), in_order(values))
      << "the compiled configuration parses the text differently";
  return values;
}

}  // namespace argline::tests
