// The hash of the value map's keys.
#pragma once

#include <cstdint>
#include <string_view>

namespace argline {

// Hashes bytes with SipHash-1-3 under a key drawn at random once per process.
std::uint64_t seeded_hash(std::string_view bytes) noexcept;

}  // namespace argline
