// The result of a parse: a map from key text to value text, both owned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace argline {

// Hashes bytes with SipHash-1-3 under a key drawn at random once per process,
// so that nobody who chooses the keys can predict collisions and make a parse
// quadratic. Transparent: lookups by std::string_view allocate nothing.
struct SeededHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view bytes) const noexcept;
};

// Keys are compared by bytes: no case folding, no normalisation. The order of
// entries is unspecified and may differ between two identical parses.
using ParsedValues =
    std::unordered_map<std::string, std::string, SeededHash, std::equal_to<>>;

// Appends `value` to the entry of `key`, creating the entry with an empty
// value first if there is none. A non-empty stored value is joined to the new
// one with exactly one space; an empty one with nothing. Copies what it keeps,
// so both views may die after the call.
//
// Example:
//   assign_value(map, "tag", "a");  // tag = "a"
//   assign_value(map, "tag", "");   // tag = "a "
//   assign_value(map, "tag", "b");  // tag = "a  b"
void assign_value(ParsedValues& values, std::string_view key,
                  std::string_view value);

}  // namespace argline
