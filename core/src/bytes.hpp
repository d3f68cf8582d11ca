// Byte comparisons for the short texts a parse compares all the time
// (delimiters, prefixes, keys), where calling memcmp costs more than the
// comparison itself.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace argline::detail {

inline bool same_bytes(const char* a, const char* b, std::size_t size) noexcept {
  if (size > 16) return std::memcmp(a, b, size) == 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

inline bool same_bytes(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && same_bytes(a.data(), b.data(), a.size());
}

inline bool starts_with_bytes(std::string_view text, std::string_view prefix) noexcept {
  return prefix.size() <= text.size() &&
         same_bytes(text.data(), prefix.data(), prefix.size());
}

}  // namespace argline::detail
