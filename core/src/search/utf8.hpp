// The little UTF-8 the core needs: character lengths and boundaries.
#pragma once

#include <cstddef>
#include <string_view>

namespace argline::utf8 {

// Length of the character whose first byte is `lead`, judged by that byte
// alone, so that any byte sequence, valid or not, can be walked.
constexpr std::size_t char_length(unsigned char lead) noexcept {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

constexpr bool is_continuation(unsigned char byte) noexcept {
  return (byte & 0xC0) == 0x80;
}

// The first offset at or after `offset` that does not hold a continuation
// byte, or text.size() when there is none.
constexpr std::size_t next_boundary(std::string_view text, std::size_t offset) noexcept {
  while (offset < text.size() &&
         is_continuation(static_cast<unsigned char>(text[offset]))) {
    ++offset;
  }
  return offset < text.size() ? offset : text.size();
}

}  // namespace argline::utf8
