// Sixteen bytes compared at once, in the few operations the searches use,
// on the two instruction sets that share their shape: SSE2 on x86-64 and
// WebAssembly's 128-bit SIMD. Both take a lane's top bits as a 16-bit mask
// in one instruction, which NEON has no match for (byte_blocks.hpp has its
// own path there).
#pragma once

#include <cstdint>

#include "always_inline.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#define ARGLINE_LANES_SSE2 1
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#define ARGLINE_LANES_WASM 1
#include <wasm_simd128.h>
#endif

#if ARGLINE_LANES_SSE2 || ARGLINE_LANES_WASM
#define ARGLINE_HAS_LANES 1

namespace argline::detail {

#if ARGLINE_LANES_SSE2
using Lane = __m128i;

ARGLINE_ALWAYS_INLINE Lane load_lane(const char* bytes) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}
ARGLINE_ALWAYS_INLINE Lane lane_of(unsigned char byte) noexcept {
  return _mm_set1_epi8(static_cast<char>(byte));
}
ARGLINE_ALWAYS_INLINE Lane empty_lane() noexcept { return _mm_setzero_si128(); }
ARGLINE_ALWAYS_INLINE Lane equal_bytes(Lane a, Lane b) noexcept {
  return _mm_cmpeq_epi8(a, b);
}
ARGLINE_ALWAYS_INLINE Lane either(Lane a, Lane b) noexcept { return _mm_or_si128(a, b); }
ARGLINE_ALWAYS_INLINE Lane both(Lane a, Lane b) noexcept { return _mm_and_si128(a, b); }
// Each byte added to itself: its next bit moves up to bit 7.
ARGLINE_ALWAYS_INLINE Lane doubled(Lane a) noexcept { return _mm_add_epi8(a, a); }
// Bit 7 of byte i as bit i.
ARGLINE_ALWAYS_INLINE unsigned top_bits(Lane a) noexcept {
  return static_cast<unsigned>(_mm_movemask_epi8(a));
}
#else
using Lane = v128_t;

ARGLINE_ALWAYS_INLINE Lane load_lane(const char* bytes) noexcept {
  return wasm_v128_load(bytes);
}
ARGLINE_ALWAYS_INLINE Lane lane_of(unsigned char byte) noexcept {
  return wasm_u8x16_splat(byte);
}
ARGLINE_ALWAYS_INLINE Lane empty_lane() noexcept { return wasm_i64x2_const(0, 0); }
ARGLINE_ALWAYS_INLINE Lane equal_bytes(Lane a, Lane b) noexcept {
  return wasm_i8x16_eq(a, b);
}
ARGLINE_ALWAYS_INLINE Lane either(Lane a, Lane b) noexcept { return wasm_v128_or(a, b); }
ARGLINE_ALWAYS_INLINE Lane both(Lane a, Lane b) noexcept { return wasm_v128_and(a, b); }
ARGLINE_ALWAYS_INLINE Lane doubled(Lane a) noexcept { return wasm_i8x16_add(a, a); }
ARGLINE_ALWAYS_INLINE unsigned top_bits(Lane a) noexcept {
  return static_cast<unsigned>(wasm_i8x16_bitmask(a));
}
#endif

// The bytes of `block` equal to any of the four bytes spread out at `spread`.
ARGLINE_ALWAYS_INLINE Lane equal_any_of_four(Lane block, const Lane* spread) noexcept {
  return either(either(equal_bytes(block, spread[0]), equal_bytes(block, spread[1])),
                either(equal_bytes(block, spread[2]), equal_bytes(block, spread[3])));
}

}  // namespace argline::detail

#endif
