/*
 * Decodes in one forward pass, where each turn of the loop copies eight ASCII bytes or decodes one
 * character chosen by its lead byte; no branch writes more units than it reads bytes, which is why
 * `out` is never checked for room.
 */
#include "utf8_to_utf16.hpp"

#include <cstdint>
#include <cstring>

namespace argline::boundary {

std::size_t utf8_to_utf16(const char* bytes, std::size_t count, char16_t* out) noexcept {
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  char16_t* const start = out;
  std::size_t i = 0;
  auto byte_at = [&](std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(bytes[at])};
  };
  while (i < count) {
    // ASCII, most of any text, eight bytes at a time.
    if (i + 8 <= count) {
      std::uint64_t word = 0;
      // Copied because `bytes + i` may not be aligned for a 64-bit read.
      std::memcpy(&word, bytes + i, sizeof word);
      // Only whether some top bit is set matters, so byte order does not.
      if ((word & kTops) == 0) {
        for (std::size_t k = 0; k < 8; ++k) out[k] = static_cast<char16_t>(byte_at(i + k));
        out += 8;
        i += 8;
        continue;
      }
    }
    const std::uint32_t lead = byte_at(i);
    if (lead < 0x80) {
      *out++ = static_cast<char16_t>(lead);
      i += 1;
    } else if (lead < 0xE0) {
      if (i + 2 > count) break;
      *out++ = static_cast<char16_t>((lead & 0x1F) << 6 | (byte_at(i + 1) & 0x3F));
      i += 2;
    } else if (lead < 0xF0) {
      if (i + 3 > count) break;
      *out++ = static_cast<char16_t>((lead & 0x0F) << 12 | (byte_at(i + 1) & 0x3F) << 6 |
                                     (byte_at(i + 2) & 0x3F));
      i += 3;
    } else {
      if (i + 4 > count) break;
      // F0 9F 98 80 is 0x1F600; less 0x10000 that leaves 0xF600, whose upper bits 0x3D give 0xD83D
      // and lower ten 0x200 give 0xDE00.
      const std::uint32_t code = ((lead & 0x07) << 18 | (byte_at(i + 1) & 0x3F) << 12 |
                                  (byte_at(i + 2) & 0x3F) << 6 | (byte_at(i + 3) & 0x3F)) -
                                 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      i += 4;
    }
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace argline::boundary
