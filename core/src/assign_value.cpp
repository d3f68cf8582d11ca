/*
 * Finds the key's entry or creates an empty one, then appends, so first and repeated values share
 * one joining step.
 */
#include "argline/parsed_values.hpp"

namespace argline {

void assign_value(ParsedValues& values, std::string_view key,
                  std::string_view value) {
  auto entry = values.find(key);
  if (entry == values.end()) {
    entry = values.emplace(std::string(key), std::string()).first;
  }
  std::string& stored = entry->second;
  if (!stored.empty()) {
    stored.push_back(' ');
  }
  stored.append(value);
}

}  // namespace argline
