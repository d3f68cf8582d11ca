// Valid UTF-8 as UTF-16 code units. The host decodes UTF-8 into a string in
// two passes, one to measure and one to write; a result's text is valid
// UTF-8 already, so one pass here and a plain copy by the host cost less.
#pragma once

#include <cstddef>

namespace argline::boundary {

// Writes the valid UTF-8 `bytes`, `count` of them, as UTF-16 at `out`, which
// has room for one unit a byte (no character takes more units than bytes),
// and gives the units written. A sequence cut short at the end is dropped.
//
// Example:
//   utf8_to_utf16("a\xC3\xA9\xF0\x9F\x98\x80", 7, out);  // 4: u'a', u'é', 0xD83D, 0xDE00
std::size_t utf8_to_utf16(const char* bytes, std::size_t count, char16_t* out) noexcept;

}  // namespace argline::boundary
