// UTF-16 code units as UTF-8, as the host converts a string: a lone
// surrogate becomes U+FFFD. For a long text, reading its units as they are
// and converting them here costs less than the host's own UTF-8 write.
#pragma once

#include <cstddef>

namespace argline::boundary {

// At most this many bytes a unit: a pair's two units take four.
inline constexpr std::size_t kMostUtf8BytesPerUnit = 3;

// Writes the `count` units at `units` as UTF-8 at `out`, which has room for
// kMostUtf8BytesPerUnit bytes a unit, and gives the bytes written. `seen`,
// when given, gets every unit ORed together: below 0x100, say, when every
// character is.
//
// Example:
//   const char16_t units[] = {u'a', 0xD83D, 0xDE00, 0xD800};
//   utf16_to_utf8(units, 4, out);  // 8: "a", then F0 9F 98 80, EF BF BD
std::size_t utf16_to_utf8(const char16_t* units, std::size_t count, char* out,
                          char16_t* seen = nullptr) noexcept;

}  // namespace argline::boundary
