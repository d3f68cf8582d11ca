// Searches for the common configuration, a few one-byte
// separators, in a short token: one 16-byte load, one compare per
// separator, and the first separator in list order with a hit wins.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "always_inline.hpp"
#include "search/byte_blocks.hpp"
#include "search/occurrence_finder.hpp"

namespace argline::detail {

// One past the highest address from which `width` bytes of `text` can be
// read, or 0 when none can: a token's test for a fixed-width load is then a
// single compare.
inline std::uintptr_t load_limit(std::string_view text, std::size_t width) noexcept {
  if (text.size() < width) return 0;
  return reinterpret_cast<std::uintptr_t>(text.data() + (text.size() - width)) + 1;
}

ARGLINE_ALWAYS_INLINE bool readable_below(const char* at, std::uintptr_t limit) noexcept {
  return reinterpret_cast<std::uintptr_t>(at) < limit;
}

// Both searches below are built once for a list and hold nothing of a text:
// what they may read of one is the limit that limit_in() gives for it.
class ShortTokenSearch {
 public:
  static constexpr std::size_t kMostSeparators = 4;
  static constexpr std::size_t kLongestToken = 16;

  // `allowed` false never takes this path.
  ShortTokenSearch(std::span<const std::string_view> separators, bool allowed) noexcept {
#if ARGLINE_BLOCKS_LANES || ARGLINE_BLOCKS_NEON
    active_ = allowed && !separators.empty() && separators.size() <= kMostSeparators;
    for (std::size_t i = 0; active_ && i < separators.size(); ++i) {
      active_ = separators[i].size() == 1;
      if (!active_) break;
#if ARGLINE_BLOCKS_LANES
      spread_[i] = lane_of(static_cast<unsigned char>(separators[i].front()));
#else
      spread_[i] = vdupq_n_u8(static_cast<unsigned char>(separators[i].front()));
#endif
    }
    count_ = separators.size();
#else
    (void)separators;
    (void)allowed;
#endif
  }

  // What covers() takes for the tokens of `text`: 0, which covers none,
  // when this search is not used.
  std::uintptr_t limit_in(std::string_view text) const noexcept {
    return active_ ? load_limit(text, kLongestToken) : 0;
  }

  // Whether find() serves `token`, a view into the text that gave `limit`.
  static bool covers(std::string_view token, std::uintptr_t limit) noexcept {
    return token.size() <= kLongestToken && readable_below(token.data(), limit);
  }

  static constexpr std::size_t npos = SIZE_MAX;

  // The offset OccurrenceFinder::find gives (the separator is one byte
  // long), or npos, for a token that covers() accepts. Plain offsets rather
  // than an optional: this runs once per token, and the optional went
  // through memory.
  ARGLINE_ALWAYS_INLINE std::size_t find(std::string_view token) const noexcept {
#if ARGLINE_BLOCKS_LANES
    const Lane bytes = load_lane(token.data());
    const unsigned in_token = (1u << token.size()) - 1;
    for (std::size_t i = 0; i < count_; ++i) {
      const unsigned hits = top_bits(equal_bytes(bytes, spread_[i])) & in_token;
      if (hits != 0) return static_cast<std::size_t>(std::countr_zero(hits));
    }
#elif ARGLINE_BLOCKS_NEON
    const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const std::uint8_t*>(token.data()));
    // Four bits per byte: byte i to bits 4i to 4i + 3.
    const std::uint64_t in_token =
        token.size() == kLongestToken ? ~std::uint64_t{0}
                                      : (std::uint64_t{1} << (4 * token.size())) - 1;
    for (std::size_t i = 0; i < count_; ++i) {
      const uint8x16_t equal = vceqq_u8(bytes, spread_[i]);
      const std::uint64_t hits =
          vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(equal), 4)), 0) &
          in_token;
      if (hits != 0) {
        return static_cast<std::size_t>(std::countr_zero(hits)) / 4;
      }
    }
#else
    (void)token;
#endif
    return npos;
  }

 private:
#if ARGLINE_BLOCKS_LANES
  Lane spread_[kMostSeparators];
#elif ARGLINE_BLOCKS_NEON
  uint8x16_t spread_[kMostSeparators];
#endif
  [[maybe_unused]] std::size_t count_ = 0;  // not on the portable path
  bool active_ = false;
};

// The prefix test for the common configuration, a few prefixes of up to
// eight bytes: one 8-byte load of the token's start, one masked compare per
// prefix, the first prefix in list order that matches wins.
class ShortPrefixTest {
 public:
  static constexpr std::size_t kMostPrefixes = 4;
  static constexpr std::size_t kLongestPrefix = 8;
  static constexpr std::size_t npos = SIZE_MAX;

  // `allowed` false never takes this path.
  ShortPrefixTest(std::span<const std::string_view> prefixes, bool allowed) noexcept
      : count_(prefixes.size()) {
    active_ = allowed && prefixes.size() <= kMostPrefixes;
    for (std::size_t i = 0; active_ && i < prefixes.size(); ++i) {
      const std::string_view prefix = prefixes[i];
      active_ = prefix.size() <= kLongestPrefix;
      if (!active_) break;
      std::array<char, kLongestPrefix> bytes{};
      std::array<unsigned char, kLongestPrefix> mask{};
      std::memcpy(bytes.data(), prefix.data(), prefix.size());
      for (std::size_t k = 0; k < prefix.size(); ++k) mask[k] = 0xFF;
      std::memcpy(&patterns_[i], bytes.data(), kLongestPrefix);
      std::memcpy(&masks_[i], mask.data(), kLongestPrefix);
      sizes_[i] = prefix.size();
      // An empty prefix starts every token, whatever its first byte.
      if (prefix.empty()) {
        starts_.fill(true);
      } else {
        starts_[static_cast<unsigned char>(prefix.front())] = true;
      }
    }
  }

  // What covers() takes for the tokens of `text`: 0, which covers none,
  // when this test is not used.
  std::uintptr_t limit_in(std::string_view text) const noexcept {
    return active_ ? load_limit(text, kLongestPrefix) : 0;
  }

  // Whether find() serves `token`, a view into the text that gave `limit`.
  static bool covers(std::string_view token, std::uintptr_t limit) noexcept {
    return readable_below(token.data(), limit);
  }

  // What PrefixMatcher::find(token, 0) gives, for a token that covers()
  // accepts.
  ARGLINE_ALWAYS_INLINE std::size_t find(std::string_view token) const noexcept {
    // Most tokens that are no option start with no prefix's first byte.
    if (!starts_[static_cast<unsigned char>(*token.data())]) return npos;
    std::uint64_t start;
    std::memcpy(&start, token.data(), sizeof start);
    for (std::size_t i = 0; i < count_; ++i) {
      if ((start & masks_[i]) == patterns_[i] && sizes_[i] <= token.size()) return i;
    }
    return npos;
  }

 private:
  std::array<std::uint64_t, kMostPrefixes> patterns_{};
  std::array<std::uint64_t, kMostPrefixes> masks_{};
  std::array<std::size_t, kMostPrefixes> sizes_{};
  std::size_t count_;
  bool active_ = false;
  // Whether some prefix can start with the byte.
  std::array<bool, 256> starts_{};
};

}  // namespace argline::detail
