// Sixty-four bytes at a time turned into bitmasks, one bit per byte (bit i
// for byte i), so that a walk can go from one byte that matters to the next
// by the set bits instead of looking at every byte.
//
// Sixteen-byte lanes on x86-64 (SSE2, which every x86-64 CPU has) and on
// WebAssembly built with SIMD, NEON on arm64, and a portable path of 64-bit
// words everywhere else.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "search/byte_lanes.hpp"
#include "search/bytes.hpp"

#if ARGLINE_HAS_LANES
#define ARGLINE_BLOCKS_LANES 1
#elif defined(__ARM_NEON) && defined(__aarch64__)
#define ARGLINE_BLOCKS_NEON 1
#include <arm_neon.h>
#endif

namespace argline::detail {

inline constexpr std::size_t kBlockSize = 64;

// The bits of the first `count` bytes of a block (count <= 64).
constexpr std::uint64_t first_bits(std::size_t count) noexcept {
  return count >= kBlockSize ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Up to kCapacity distinct bytes to find in a block.
class ByteList {
 public:
  static constexpr std::size_t kCapacity = 8;

  // False when the list is full and `byte` is not in it.
  bool add(unsigned char byte) noexcept {
    for (std::size_t i = 0; i < count_; ++i) {
      if (bytes_[i] == byte) return true;
    }
    if (count_ == kCapacity) return false;
    bytes_[count_++] = byte;
    return true;
  }

  std::size_t size() const noexcept { return count_; }
  unsigned char operator[](std::size_t i) const noexcept { return bytes_[i]; }

 private:
  std::array<unsigned char, kCapacity> bytes_{};
  std::size_t count_ = 0;
};

// One block of 64 bytes, read once, asked about several times.
//
// Example:
//   ByteList spaces;
//   spaces.add(' ');
//   Block64 block(text.data() + at);                 // 64 bytes must be readable
//   std::uint64_t found = block.equal_any(spaces);   // bit i: text[at + i] == ' '
class Block64 {
 public:
  explicit Block64(const char* bytes) noexcept {
#if ARGLINE_BLOCKS_LANES
    for (std::size_t i = 0; i < 4; ++i) lanes_[i] = load_lane(bytes + 16 * i);
#elif ARGLINE_BLOCKS_NEON
    for (std::size_t i = 0; i < 4; ++i) {
      lanes_[i] = vld1q_u8(reinterpret_cast<const std::uint8_t*>(bytes + 16 * i));
    }
#else
    for (std::size_t i = 0; i < 8; ++i) {
      std::memcpy(&words_[i], bytes + 8 * i, 8);
      if constexpr (std::endian::native == std::endian::big) {
        words_[i] = swap_bytes(words_[i]);
      }
    }
#endif
  }

  // The bytes equal to any byte of `list`.
  std::uint64_t equal_any(const ByteList& list) const noexcept {
#if ARGLINE_BLOCKS_LANES
    std::uint64_t mask = 0;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      Lane hits = empty_lane();
      for (std::size_t i = 0; i < list.size(); ++i) {
        hits = either(hits, equal_bytes(lanes_[lane], lane_of(list[i])));
      }
      mask |= std::uint64_t{top_bits(hits)} << (16 * lane);
    }
    return mask;
#elif ARGLINE_BLOCKS_NEON
    uint8x16_t hits[4];
    for (std::size_t lane = 0; lane < 4; ++lane) {
      hits[lane] = vdupq_n_u8(0);
      for (std::size_t i = 0; i < list.size(); ++i) {
        hits[lane] = vorrq_u8(hits[lane], vceqq_u8(lanes_[lane], vdupq_n_u8(list[i])));
      }
    }
    return gather(hits);
#else
    std::uint64_t mask = 0;
    for (std::size_t w = 0; w < 8; ++w) {
      std::uint64_t hits = 0;
      for (std::size_t i = 0; i < list.size(); ++i) hits |= zero_bytes(words_[w] ^ spread(list[i]));
      mask |= gather(hits) << (8 * w);
    }
    return mask;
#endif
  }

  // The bytes with bit 7 set, with bits 7 and 6, with 7 to 5 and with 7 to
  // 4, in `out` in that order: what with_bits() gives for 0x80, 0xC0, 0xE0
  // and 0xF0, found together.
  void with_top_bits(std::uint64_t (&out)[4]) const noexcept {
#if ARGLINE_BLOCKS_LANES
    for (std::uint64_t& mask : out) mask = 0;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      Lane shifted = lanes_[lane];
      unsigned all = 0xFFFF;
      for (std::size_t k = 0; k < 4; ++k) {
        all &= top_bits(shifted);
        out[k] |= std::uint64_t{all} << (16 * lane);
        shifted = doubled(shifted);
      }
    }
#else
    out[0] = with_bits(0x80);
    out[1] = with_bits(0xC0);
    out[2] = with_bits(0xE0);
    out[3] = with_bits(0xF0);
#endif
  }

  // The bytes that have every bit of `bits` set: with 0x80 the bytes of
  // 0x80 and above, with 0xC0 those of 0xC0 and above, and so on.
  std::uint64_t with_bits(unsigned char bits) const noexcept {
#if ARGLINE_BLOCKS_LANES
    std::uint64_t mask = 0;
    if (bits == 0x80) {  // the bits top_bits() takes as they are
      for (std::size_t lane = 0; lane < 4; ++lane) {
        mask |= std::uint64_t{top_bits(lanes_[lane])} << (16 * lane);
      }
      return mask;
    }
    const Lane pattern = lane_of(bits);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Lane hits = equal_bytes(both(lanes_[lane], pattern), pattern);
      mask |= std::uint64_t{top_bits(hits)} << (16 * lane);
    }
    return mask;
#elif ARGLINE_BLOCKS_NEON
    const uint8x16_t pattern = vdupq_n_u8(bits);
    uint8x16_t hits[4];
    for (std::size_t lane = 0; lane < 4; ++lane) {
      hits[lane] = vceqq_u8(vandq_u8(lanes_[lane], pattern), pattern);
    }
    return gather(hits);
#else
    std::uint64_t mask = 0;
    for (std::size_t w = 0; w < 8; ++w) {
      mask |= gather(zero_bytes((words_[w] & spread(bits)) ^ spread(bits))) << (8 * w);
    }
    return mask;
#endif
  }

 private:
#if ARGLINE_BLOCKS_LANES
  Lane lanes_[4];
#elif ARGLINE_BLOCKS_NEON
  uint8x16_t lanes_[4];

  // One bit per byte from four vectors of all-ones or all-zero bytes.
  static std::uint64_t gather(const uint8x16_t (&hits)[4]) noexcept {
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t sum01 = vpaddq_u8(vandq_u8(hits[0], weights), vandq_u8(hits[1], weights));
    uint8x16_t sum23 = vpaddq_u8(vandq_u8(hits[2], weights), vandq_u8(hits[3], weights));
    uint8x16_t sum = vpaddq_u8(sum01, sum23);
    sum = vpaddq_u8(sum, sum);
    return vgetq_lane_u64(vreinterpretq_u64_u8(sum), 0);
  }
#else
  std::uint64_t words_[8];

  static constexpr std::uint64_t spread(unsigned char byte) noexcept {
    return std::uint64_t{byte} * 0x0101010101010101ULL;
  }
  // 0x80 in every byte of `word` that is zero, nothing elsewhere. Exact:
  // no borrow runs from one byte into the next.
  static constexpr std::uint64_t zero_bytes(std::uint64_t word) noexcept {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((word & kLow7) + kLow7) | word) & ~kLow7;
  }
  // The top bit of each byte, byte i to bit i.
  static constexpr std::uint64_t gather(std::uint64_t tops) noexcept {
    return ((tops >> 7) * 0x0102040810204080ULL) >> 56;
  }
#endif
};

// Finds the bytes of a ByteList in blocks, with the list spread out once
// where there are lanes.
// Up to four bytes cost four compares per 16 bytes, up to eight cost eight.
class ByteFinder {
 public:
  // `list` must not be empty.
  explicit ByteFinder(const ByteList& list) noexcept : list_(list) {
#if ARGLINE_BLOCKS_LANES
    wide_ = list.size() > 4;
    for (std::size_t i = 0; i < ByteList::kCapacity; ++i) {
      // Unused places repeat the first byte, which finds nothing new.
      spread_[i] = lane_of(list[i < list.size() ? i : 0]);
    }
#endif
  }

  // The bytes of the 64 at `bytes` (all readable) that are in the list.
  std::uint64_t in_block(const char* bytes) const noexcept {
#if ARGLINE_BLOCKS_LANES
    std::uint64_t mask = 0;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Lane block = load_lane(bytes + 16 * lane);
      Lane hits = equal_any_of_four(block, spread_);
      if (wide_) hits = either(hits, equal_any_of_four(block, spread_ + 4));
      mask |= std::uint64_t{top_bits(hits)} << (16 * lane);
    }
    return mask;
#else
    return Block64(bytes).equal_any(list_);
#endif
  }

  // The same for the block at `at` of a text of `size` bytes, however few
  // are left; bits past the end are clear.
  std::uint64_t in_block_at(const char* data, std::size_t size, std::size_t at) const noexcept {
    if (size - at >= kBlockSize) return in_block(data + at);
    std::array<char, kBlockSize> tail{};
    std::memcpy(tail.data(), data + at, size - at);
    return in_block(tail.data()) & first_bits(size - at);
  }

 private:
  ByteList list_;
#if ARGLINE_BLOCKS_LANES
  // The list spread out once, and whether it takes the second four; the
  // other builds ask a Block64, which spreads the list as it goes.
  Lane spread_[ByteList::kCapacity];
  bool wide_ = false;
#endif
};

// A block starting at `at`, even when fewer than 64 bytes are left: the
// missing bytes read as `filler`, and the caller ignores their bits.
inline Block64 block_at(const char* data, std::size_t size, std::size_t at,
                        char filler = 0) noexcept {
  if (size - at >= kBlockSize) return Block64(data + at);
  std::array<char, kBlockSize> tail;
  tail.fill(filler);
  std::memcpy(tail.data(), data + at, size - at);
  return Block64(tail.data());
}

}  // namespace argline::detail
