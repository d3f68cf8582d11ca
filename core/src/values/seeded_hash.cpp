// SipHash-1-3 with a per-process random key.

#include "values/seeded_hash.hpp"

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>

#include "search/bytes.hpp"

#if !defined(__cpp_exceptions)
#include <unistd.h>  // getentropy
#endif

namespace argline {
namespace {

struct SipKey {
  std::uint64_t k0;
  std::uint64_t k1;
};

// No entropy source: the time and an address still differ between
// processes, which is all that keeps collisions from being precomputed. The
// WebAssembly module imports no clock (its only import is the randomness
// that getentropy reads), so there the address alone is left.
SipKey fallback_key() noexcept {
#if defined(__wasi__)
  const std::uint64_t now = 0x2545F4914F6CDD1DULL;
#else
  const auto now = static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
#endif
  const auto here = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&now));
  return {now * 0x9E3779B97F4A7C15ULL, here ^ (now >> 7)};
}

#if defined(__cpp_exceptions)
// std::random_device reports a missing source by throwing.
SipKey draw_key() noexcept {
  try {
    std::random_device device;
    auto word = [&device] {
      return (std::uint64_t{device()} << 32) ^ std::uint64_t{device()};
    };
    return {word(), word()};
  } catch (...) {
    return fallback_key();
  }
}
#else
// Built without exceptions (WebAssembly, where the source is WASI's
// random_get), std::random_device would end the process where it cannot read
// its source; getentropy() says so instead.
SipKey draw_key() noexcept {
  SipKey key;
  if (getentropy(&key, sizeof key) != 0) return fallback_key();
  return key;
}
#endif

// Drawn on first use; a function-local static is initialised exactly once
// even when several threads hash at the same time.
const SipKey& process_key() {
  static const SipKey key = draw_key();
  return key;
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() noexcept {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void absorb(std::uint64_t word) noexcept {
    v3 ^= word;
    round();
    v0 ^= word;
  }
};

std::uint64_t load_le64(const char* bytes) noexcept {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = detail::swap_bytes(word);
  }
  return word;
}

}  // namespace

std::uint64_t seeded_hash(std::string_view bytes) noexcept {
  const SipKey& key = process_key();
  SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
             key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};

  const char* p = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= 8; p += 8, left -= 8) {
    s.absorb(load_le64(p));
  }
  std::uint64_t last = std::uint64_t{bytes.size() & 0xff} << 56;
  for (std::size_t i = 0; i < left; ++i) {
    last |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  s.absorb(last);

  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace argline
