// Whether a text can be walked a block at a time instead of a character at
// a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "search/byte_blocks.hpp"

namespace argline::utf8 {

// True when walking `text` a character at a time, each as long as its first
// byte says, visits exactly the bytes that are not continuation bytes
// (0x80 to 0xBF): every lead byte is followed by as many continuation bytes
// as it announces (the last one may be cut short by the end of the text),
// and no continuation byte stands anywhere else. Valid UTF-8 always passes.
// Then a delimiter whose first byte is not a continuation byte can only
// match where the walk would test it, and the walk's offsets need not be
// visited one by one.
//
// Example: "a\xC3\xBC b" passes; "\xC3 b" (a lead byte without its
// continuation) and "\xBC" (a stray continuation byte) do not.
inline bool walks_lead_to_lead(std::string_view text) noexcept {
  using detail::Block64;
  const std::size_t size = text.size();
  // Continuation bytes owed to the next block by leads near this one's end.
  std::uint64_t owed = 0;
  for (std::size_t at = 0; at < size; at += detail::kBlockSize) {
    const Block64 block = detail::block_at(text.data(), size, at);
    const std::uint64_t high = block.with_bits(0x80);
    if (high == 0 && owed == 0) continue;  // ASCII only
    std::uint64_t top[4];
    block.with_top_bits(top);
    const std::uint64_t two_or_more = top[1];
    const std::uint64_t three_or_more = top[2];
    const std::uint64_t four = top[3];
    const std::uint64_t continuation = high & ~two_or_more;
    const std::uint64_t expected =
        owed | two_or_more << 1 | three_or_more << 2 | four << 3;
    if (((expected ^ continuation) & detail::first_bits(size - at)) != 0) return false;
    owed = two_or_more >> 63 | three_or_more >> 62 | four >> 61;
  }
  return true;
}

}  // namespace argline::utf8
