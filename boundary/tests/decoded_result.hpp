// What the JavaScript filler makes of an encoded result, written in C++
// for the tests and the fuzzer: each entry's key and value as UTF-16, a
// stretch taken from the caller's text by its offsets. Only one string of
// pieces and no own strings: results of the inputs these check are short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "argline/types.hpp"
#include "encoded_result.hpp"

namespace argline::boundary::decoding {

struct Decoded {
  std::vector<std::pair<std::u16string, std::u16string>> entries;
  std::size_t stretches = 0;
};

// Valid UTF-8 as UTF-16.
inline std::u16string utf16_of(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) code = code << 6 | (utf8[i + k] & 0x3F);
    if (code >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

// `known`, the filler's known keys by slot, is read and given the keys the
// result gives slots to; without it the result must give none.
inline Decoded decoded(const EncodedResult& result, const ParserConfig& config,
                       const std::u16string& text, std::vector<std::u16string>* known = nullptr) {
  // Latin-1 pieces are a unit a byte.
  std::u16string pieces;
  if (result.latin1) {
    for (const char byte : result.bytes) pieces.push_back(static_cast<unsigned char>(byte));
  } else {
    pieces = utf16_of(result.bytes);
  }
  Decoded out;
  std::size_t at = 0;
  std::size_t w = kHeaderWords;
  auto stretch = [&](std::int32_t base, std::int32_t word) -> std::u16string {
    const auto start = static_cast<std::size_t>(base - word);
    const auto end = static_cast<std::size_t>(result.words[w++]);
    ++out.stretches;
    return text.substr(start, end - start);
  };
  auto piece = [&](std::int32_t word) -> std::u16string {
    const std::size_t start = at;
    at = static_cast<std::size_t>(word);
    return pieces.substr(start, at - start);
  };
  auto next = [&](std::int32_t word) -> std::u16string {
    if (word <= kTextValues) return stretch(kTextValues, word);
    if (word == kTrueValue) return u"true";
    return piece(word);
  };
  const auto new_keys = static_cast<std::size_t>(result.words[3]);
  const auto first_slot = static_cast<std::size_t>(result.words[4]);
  if (new_keys > 0 && known == nullptr) throw std::logic_error("slots given to no known keys");
  for (std::size_t k = 0; k < new_keys; ++k) {
    const std::int32_t word = result.words[w++];
    std::u16string key = word <= kTextKeys ? stretch(kTextKeys, word) : piece(word);
    if (known->size() < first_slot + k + 1) known->resize(first_slot + k + 1);
    (*known)[first_slot + k] = std::move(key);
  }
  for (std::int32_t i = 0; i < result.words[0]; ++i) {
    const std::int32_t key_word = result.words[w++];
    std::u16string key;
    if (key_word <= kTextKeys) {
      key = stretch(kTextKeys, key_word);
    } else if (key_word <= kKnownKeys) {
      const auto slot = static_cast<std::size_t>(kKnownKeys - key_word);
      if (known == nullptr || slot >= known->size()) throw std::logic_error("an unknown slot");
      key = (*known)[slot];
    } else if (key_word < 0) {
      const auto index = static_cast<std::size_t>(~key_word);
      key = utf16_of(index < config.options.size() ? config.options[index].name : "__text");
    } else {
      key = piece(key_word);
    }
    const std::int32_t value_word = result.words[w++];
    out.entries.emplace_back(std::move(key), next(value_word));
  }
  return out;
}

}  // namespace argline::boundary::decoding
