// Helpers shared by the core's tests.
#pragma once

#include <map>
#include <string>

#include "argline/parsed_values.hpp"

namespace argline::tests {

// ParsedValues has no order; an ordered copy compares as a whole and prints
// readably when a test fails.
using ValueMap = std::map<std::string, std::string>;

inline ValueMap sorted(const ParsedValues& values) {
  return ValueMap(values.begin(), values.end());
}

}  // namespace argline::tests
