// Byte comparisons for the short texts a parse compares all the time
// (delimiters, prefixes, keys), where calling memcmp costs more than the
// comparison itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "always_inline.hpp"

namespace argline::detail {

// std::byteswap arrives with C++23.
constexpr std::uint64_t swap_bytes(std::uint64_t word) noexcept {
  std::uint64_t swapped = 0;
  for (int i = 0; i < 8; ++i) {
    swapped = swapped << 8 | (word & 0xFF);
    word >>= 8;
  }
  return swapped;
}

template <typename Word>
inline Word load(const char* bytes) noexcept {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Compares in at most two overlapping word loads up to 16 bytes.
ARGLINE_ALWAYS_INLINE bool same_bytes(const char* a, const char* b, std::size_t size) noexcept {
  if (size >= 8) {
    if (size > 16) return std::memcmp(a, b, size) == 0;
    return load<std::uint64_t>(a) == load<std::uint64_t>(b) &&
           load<std::uint64_t>(a + size - 8) == load<std::uint64_t>(b + size - 8);
  }
  if (size >= 4) {
    return load<std::uint32_t>(a) == load<std::uint32_t>(b) &&
           load<std::uint32_t>(a + size - 4) == load<std::uint32_t>(b + size - 4);
  }
  if (size == 0) return true;
  // 1 to 3 bytes: the first, the middle and the last, overlapping as needed.
  return a[0] == b[0] && a[size / 2] == b[size / 2] && a[size - 1] == b[size - 1];
}

ARGLINE_ALWAYS_INLINE bool same_bytes(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && same_bytes(a.data(), b.data(), a.size());
}

// Whether `text` holds `pattern` at `offset` (offset <= text.size()).
inline bool holds_at(std::string_view text, std::size_t offset,
                     std::string_view pattern) noexcept {
  return pattern.size() <= text.size() - offset &&
         same_bytes(text.data() + offset, pattern.data(), pattern.size());
}

}  // namespace argline::detail
