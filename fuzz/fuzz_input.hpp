// Decoding fuzzer bytes into a text and a ParserConfig.
//
// The input is read as lines (split at '\n'). The first byte of a line says
// what the rest of the line is:
//   t  a piece of the text; several t lines are joined with '\n'
//   o  an option name
//   p  a prefix
//   s  a separator
//   q  a quote entry: the rest split at '\t' into its texts, so "q" alone is
//      one empty text and "q'\t'" is the pair (', ')
//   Q  a quote entry with no texts
// Some inputs matter only in shapes that random bytes seldom take, so these
// lines build them:
//   b  the text padded to an offset of a 64-byte block, then raw bytes: after
//      the b, one byte whose value mod 64 is the offset (below 0x80 the
//      padding is 'a's, from 0x80 on spaces), then the rest of the line as it
//      is. Any bytes, valid UTF-8 or not, land at any place of a block edge.
//   c  valid UTF-8 characters added to the text, one for every three bytes
//      of the rest: the first byte mod 4 picks a length of 1 to 4 bytes, all
//      three the code point among that length's.
//   m  4 to 16 quote pairs with distinct first bytes: after the m, a byte
//      whose value mod 13 is the count past 4, one that picks the first
//      pair's mark among kDistinctFirsts (each pair's open and close are the
//      next mark), then text that the last pair quotes, added to the text.
//   M  the same for prefixes: 4 to 16 one-byte prefixes with distinct first
//      bytes, and a token of the last prefix and the rest of the line.
// b, c, m and M continue the text where it is; a later t line still starts
// after a '\n'. Lines with any other first byte are ignored. Every byte
// string decodes to something, and a seed stays readable and editable by
// hand:
//
//   t--name='a b' c
//   ofile
//   p--
//   s=
//   q'	'
//   b=\xF0\x9F\x98\x80 x     (a 4-byte character at offset 61 of a block)
//   m                       (4 pairs; the text quotes with the fourth)
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "argline/types.hpp"

namespace argline::fuzz {

struct FuzzInput {
  std::string text;
  ParserConfig config;
};

// Lists stay small: enough for every interaction between entries, and the
// work per call stays bounded so that the fuzzer explores rather than waits.
inline constexpr std::size_t kMaxEntries = 16;

// Padding stops at two blocks: every offset of a block, on either side of
// the edge between them, is reached, and a run of b lines cannot make texts
// so long that the fuzzer waits instead of exploring (longer texts cost
// every run of CI's fixed count).
inline constexpr std::size_t kMostPaddedText = 128;

inline constexpr std::size_t kBlockBytes = 64;

// Marks for the generated lists: printable, distinct, none a space or a
// continuation byte, so that quotes built of them can be walked by blocks.
inline constexpr std::string_view kDistinctFirsts = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

// The byte at `index` of `rest`, or 0 past its end.
inline unsigned char byte_or_zero(std::string_view rest, std::size_t index) {
  return index < rest.size() ? static_cast<unsigned char>(rest[index]) : 0;
}

inline void append_padding(std::string& text, unsigned char place) {
  const std::size_t offset = place % kBlockBytes;
  const char filler = place < 0x80 ? 'a' : ' ';
  while (text.size() < kMostPaddedText && text.size() % kBlockBytes != offset) {
    text.push_back(filler);
  }
}

inline void append_utf8(std::string& text, char32_t code) {
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | code >> 6));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | code >> 12));
    text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | code >> 18));
    text.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Three bytes to one code point of the length the first picks; never a
// surrogate.
inline char32_t code_point(unsigned char x, unsigned char y, unsigned char z) {
  const char32_t low = char32_t{y} << 8 | z;
  switch (x % 4) {
    case 0:
      return z % 0x80;
    case 1:
      return 0x80 + low % 0x780;
    case 2: {
      const char32_t code = 0x800 + low % 0xF000;
      return code < 0xD800 ? code : code + 0x800;
    }
    default:
      return 0x10000 + ((char32_t{x} >> 2) << 16 | low) % 0x100000;
  }
}

inline void append_characters(std::string& text, std::string_view rest) {
  for (; rest.size() >= 3; rest.remove_prefix(3)) {
    append_utf8(text, code_point(static_cast<unsigned char>(rest[0]),
                                 static_cast<unsigned char>(rest[1]),
                                 static_cast<unsigned char>(rest[2])));
  }
}

// The marks of a generated list: 4 to 16 of kDistinctFirsts, as the first
// two bytes of `rest` choose them.
inline std::vector<std::string> distinct_marks(std::string_view rest) {
  const std::size_t count = 4 + byte_or_zero(rest, 0) % 13;
  const std::size_t first = byte_or_zero(rest, 1);
  std::vector<std::string> marks;
  for (std::size_t i = 0; i < count; ++i) {
    marks.emplace_back(1, kDistinctFirsts[(first + i) % kDistinctFirsts.size()]);
  }
  return marks;
}

// Adds to `text` a space between it and what follows, unless it is empty.
inline void append_space_if_any(std::string& text) {
  if (!text.empty()) text.push_back(' ');
}

inline std::vector<std::string> split_at_tab(std::string_view rest) {
  std::vector<std::string> texts;
  for (;;) {
    const std::size_t tab = rest.find('\t');
    texts.emplace_back(rest.substr(0, tab));
    if (tab == std::string_view::npos) return texts;
    rest.remove_prefix(tab + 1);
  }
}

inline FuzzInput decode_input(std::string_view bytes) {
  FuzzInput input;
  bool has_text = false;
  ParserConfig& config = input.config;
  while (!bytes.empty()) {
    const std::size_t newline = bytes.find('\n');
    const std::string_view line = bytes.substr(0, newline);
    bytes.remove_prefix(newline == std::string_view::npos ? bytes.size()
                                                          : newline + 1);
    if (line.empty()) continue;
    const std::string_view rest = line.substr(1);
    switch (line.front()) {
      case 't':
        if (has_text) input.text.push_back('\n');
        input.text.append(rest);
        has_text = true;
        break;
      case 'o':
        if (config.options.size() < kMaxEntries) {
          config.options.push_back({std::string(rest)});
        }
        break;
      case 'p':
        if (config.prefixes.size() < kMaxEntries) config.prefixes.emplace_back(rest);
        break;
      case 's':
        if (config.separators.size() < kMaxEntries) {
          config.separators.emplace_back(rest);
        }
        break;
      case 'q':
        if (config.quotes.size() < kMaxEntries) {
          config.quotes.push_back(split_at_tab(rest));
        }
        break;
      case 'Q':
        if (config.quotes.size() < kMaxEntries) config.quotes.emplace_back();
        break;
      case 'b':
        append_padding(input.text, byte_or_zero(rest, 0));
        if (!rest.empty()) input.text.append(rest.substr(1));
        has_text = true;
        break;
      case 'c':
        append_characters(input.text, rest);
        has_text = true;
        break;
      case 'm': {
        std::string last;  // marks are never empty
        for (const std::string& mark : distinct_marks(rest)) {
          if (config.quotes.size() == kMaxEntries) break;
          config.quotes.push_back({mark, mark});
          last = mark;
        }
        if (!last.empty()) {
          append_space_if_any(input.text);
          input.text += last;
          input.text.append(rest.substr(std::min<std::size_t>(rest.size(), 2)));
          input.text += last;
          has_text = true;
        }
        break;
      }
      case 'M': {
        std::string last;  // marks are never empty
        for (const std::string& mark : distinct_marks(rest)) {
          if (config.prefixes.size() == kMaxEntries) break;
          config.prefixes.push_back(mark);
          last = mark;
        }
        if (!last.empty()) {
          append_space_if_any(input.text);
          input.text += last;
          input.text.append(rest.substr(std::min<std::size_t>(rest.size(), 2)));
          has_text = true;
        }
        break;
      }
      default:
        break;
    }
  }
  return input;
}

}  // namespace argline::fuzz
