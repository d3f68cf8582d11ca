// The configuration as the reader sends it in one crossing, and back into a
// ParserConfig: every text in read order, each followed by U+0000, as UTF-8
// (`packed`), and the words that say how many texts each list holds and how
// long each text is, in UTF-16 code units (`shape`). The layout is written
// down with the reader, in read_input.mjs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "argline/types.hpp"

namespace argline::boundary {

// The configuration `packed` and `shape` describe, or nullopt when they do
// not fit together (a reader fault: the parse then runs on nothing).
//
// Example, options [{name: 'é'}], prefixes ['--'], no separators or quotes:
//   using namespace std::string_view_literals;  // keeps the NULs in the text
//   unpack_config("\xC3\xA9\0--\0"sv, {7, 1, 1, 1, 2, 0, 0})
//   // options {"é"}, prefixes {"--"}
std::optional<ParserConfig> unpack_config(std::string_view packed,
                                          std::span<const std::int32_t> shape);

}  // namespace argline::boundary
