/*
 * Converts in one forward pass that tries a block of eight ASCII units first and otherwise takes
 * one character, then tries a block again from wherever that left off. Both paths OR what they
 * read into one accumulator, which is folded into `seen` at the end. Nothing checks the room at
 * `out`.
 */
#include "utf16_to_utf8.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace argline::boundary {
namespace {

constexpr bool is_lead_surrogate(char16_t unit) noexcept { return unit >= 0xD800 && unit < 0xDC00; }
constexpr bool is_trail_surrogate(char16_t unit) noexcept { return unit >= 0xDC00 && unit < 0xE000; }

// The low bytes of four units, loaded as one little-endian word, as four
// bytes in the same order.
inline std::uint32_t low_bytes(std::uint64_t four) noexcept {
  // For "abcd" the word 0x0064006300620061 becomes 0x0000646300006261 after the first fold and
  // 0x64636261 after the second.
  std::uint64_t bytes = four & 0x00FF00FF00FF00FFu;
  bytes = (bytes | (bytes >> 8)) & 0x0000FFFF0000FFFFu;
  return static_cast<std::uint32_t>(bytes | (bytes >> 16));
}

}  // namespace

std::size_t utf16_to_utf8(const char16_t* units, std::size_t count, char* out,
                          char16_t* seen) noexcept {
  // Four units are ASCII when no bit above the low seven of any is set.
  constexpr std::uint64_t kAboveAscii = 0xFF80FF80FF80FF80u;
  char* const start = out;
  // Four 16-bit lanes: a block ORs into all of them, a single unit into the lowest.
  std::uint64_t every = 0;
  std::size_t i = 0;
  while (i < count) {
    // ASCII, most of any text, eight units at a time.
    if (i + 8 <= count) {
      std::uint64_t first = 0;
      std::uint64_t second = 0;
      // memcpy because `units` need not be aligned for a 64-bit load.
      std::memcpy(&first, units + i, sizeof first);
      std::memcpy(&second, units + i + 4, sizeof second);
      if (((first | second) & kAboveAscii) == 0) {
        every |= first | second;
        // Packing relies on the first unit being in the lowest bits; in another byte order the
        // units are narrowed one by one.
        if constexpr (std::endian::native == std::endian::little) {
          const std::uint32_t low = low_bytes(first);
          const std::uint32_t high = low_bytes(second);
          std::memcpy(out, &low, 4);
          std::memcpy(out + 4, &high, 4);
        } else {
          for (std::size_t k = 0; k < 8; ++k) out[k] = static_cast<char>(units[i + k]);
        }
        out += 8;
        i += 8;
        continue;
      }
    }
    const char16_t unit = units[i++];
    every |= unit;
    if (unit < 0x80) {
      *out++ = static_cast<char>(unit);
    } else if (unit < 0x800) {
      *out++ = static_cast<char>(0xC0 | (unit >> 6));
      *out++ = static_cast<char>(0x80 | (unit & 0x3F));
    } else if (is_lead_surrogate(unit) && i < count && is_trail_surrogate(units[i])) {
      // Taking the trail here moves `i` past the whole pair: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600.
      const std::uint32_t code =
          0x10000 + ((std::uint32_t{unit} - 0xD800) << 10) + (std::uint32_t{units[i++]} - 0xDC00);
      *out++ = static_cast<char>(0xF0 | (code >> 18));
      *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // A surrogate that gets here has no partner, as when a lead is the last unit.
      const char16_t code = is_lead_surrogate(unit) || is_trail_surrogate(unit) ? 0xFFFD : unit;
      *out++ = static_cast<char>(0xE0 | (code >> 12));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // Folds the four lanes into the lowest one, so their order does not matter.
  if (seen != nullptr) {
    *seen = static_cast<char16_t>(every | (every >> 16) | (every >> 32) | (every >> 48));
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace argline::boundary
