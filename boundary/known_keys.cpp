/*
 * Stores keys in slot order, indexed by linearly probed buckets.
 */
#include "known_keys.hpp"

namespace argline::boundary {

std::int32_t KnownKeys::add(const Packed& key) noexcept {
  // This cap leaves buckets empty, so probing ends.
  if (count_ == kSlots) return -1;
  std::size_t b = key.bucket();
  while (buckets_[b] != kEmpty) b = (b + 1) & (kBuckets - 1);
  const auto slot = static_cast<std::uint16_t>(count_++);
  buckets_[b] = slot;
  keys_[slot] = key;
  return slot;
}

void KnownKeys::clear() noexcept {
  // Old keys stay, but no bucket reaches them.
  buckets_.fill(kEmpty);
  count_ = 0;
}

}  // namespace argline::boundary
