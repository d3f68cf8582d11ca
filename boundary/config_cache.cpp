#include "config_cache.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "packed_input.hpp"

namespace argline::boundary {
namespace {

// FNV-1a over the bytes and the words: a cheap first test before the full
// comparison, which alone decides a hit.
std::uint64_t hash_of(std::string_view packed, std::span<const std::int32_t> shape) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  auto mix = [&](unsigned char byte) {
    hash ^= byte;
    hash *= 0x100000001b3u;
  };
  for (const char c : packed) mix(static_cast<unsigned char>(c));
  for (const std::int32_t word : shape) {
    const auto bits = static_cast<std::uint32_t>(word);
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(bits >> shift));
  }
  return hash;
}

bool same_shape(const std::vector<std::int32_t>& kept, std::span<const std::int32_t> shape) {
  return kept.size() == shape.size() &&
         std::equal(kept.begin(), kept.end(), shape.begin());
}

}  // namespace

const CachedConfig* ConfigCache::find_or_compile(std::string_view packed,
                                                 std::span<const std::int32_t> shape) {
  const std::uint64_t hash = hash_of(packed, shape);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (entry.hash != hash || entry.packed != packed || !same_shape(entry.shape, shape)) {
      continue;
    }
    // Keep the most recently used first, so the least recently used is the
    // one to go.
    if (i > 0) std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i),
                           entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return entries_.front().config.get();
  }

  auto config = unpack_config(packed, shape);
  if (!config) return nullptr;
  auto compiled = std::make_unique<CachedConfig>(compile(std::move(*config)));
  if (packed.size() > kMostPackedBytes) {
    uncached_ = std::move(compiled);
    return uncached_.get();
  }
  if (entries_.size() == kMostConfigs) entries_.pop_back();
  entries_.insert(entries_.begin(),
                  Entry{hash, std::string(packed), {shape.begin(), shape.end()}, std::move(compiled)});
  return entries_.front().config.get();
}

}  // namespace argline::boundary
