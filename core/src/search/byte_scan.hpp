// Finding the next byte that matters, sixteen bytes at a time.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <string_view>

#include "search/byte_lanes.hpp"

namespace argline::detail {

// Up to four ASCII bytes to look for. Every byte of 0x80 or above stops a
// scan too, so that what a scan passes over is always single-byte
// characters: skipping them visits exactly the offsets a character walk
// would, whatever the text holds.
class ByteSet {
 public:
  static constexpr std::size_t kCapacity = 4;

  // False when the byte cannot be added: full, or not ASCII.
  bool add(unsigned char byte) noexcept {
    if (byte >= 0x80) return false;
    if (contains(byte)) return true;
    if (count_ == kCapacity) return false;
    if (count_ == 0) bytes_.fill(byte);  // unused lanes repeat a real byte
    bytes_[count_++] = byte;
#if ARGLINE_HAS_LANES
    for (std::size_t i = 0; i < kCapacity; ++i) lanes_[i] = lane_of(bytes_[i]);
#endif
    return true;
  }

  // The first offset at or after `from` holding one of the bytes or a byte
  // of 0x80 or above; text.size() when there is none.
  std::size_t find_in(std::string_view text, std::size_t from) const noexcept {
    const std::size_t size = text.size();
    const char* data = text.data();
#if ARGLINE_HAS_LANES
    if (count_ > 0) {
      for (; from + 16 <= size; from += 16) {
        const Lane block = load_lane(data + from);
        // The top bits of the block itself are the bytes of 0x80 and above.
        const unsigned mask = top_bits(either(equal_any_of_four(block, lanes_), block));
        if (mask != 0) return from + static_cast<std::size_t>(std::countr_zero(mask));
      }
    }
#endif
    for (; from < size; ++from) {
      const auto byte = static_cast<unsigned char>(data[from]);
      if (byte >= 0x80 || contains(byte)) return from;
    }
    return size;
  }

 private:
  bool contains(unsigned char byte) const noexcept {
    for (std::size_t i = 0; i < count_; ++i) {
      if (bytes_[i] == byte) return true;
    }
    return false;
  }

  std::array<unsigned char, kCapacity> bytes_{};
  std::size_t count_ = 0;
#if ARGLINE_HAS_LANES
  Lane lanes_[kCapacity]{};
#endif
};

}  // namespace argline::detail
