// The edges of a trie below its root, (node, byte) to child, in one flat
// open-addressed table: a lookup is one multiply and, mostly, one slot.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace argline::detail {

class EdgeTable {
 public:
  static constexpr std::size_t npos = SIZE_MAX;

  // The child of `node` (never the root, 0) by `byte`, or npos.
  std::size_t find(std::size_t node, unsigned char byte) const noexcept {
    if (slots_.empty()) return npos;
    const std::uint64_t key = key_of(node, byte);
    for (std::size_t slot = slot_of(key);; slot = (slot + 1) & mask_) {
      const Slot& found = slots_[slot];
      if (found.key == key) return found.child;
      if (found.key == kEmpty) return npos;
    }
  }

  // Room for `edges` edges without growing.
  void reserve(std::size_t edges) {
    std::size_t size = kFirstSlots;
    while (edges * 8 > size * kMostFullEighths) size *= 2;
    if (size > slots_.size()) resize(size);
  }

  // Adds the edge, which must not be there yet.
  void add(std::size_t node, unsigned char byte, std::size_t child) {
    if ((count_ + 1) * 8 > slots_.size() * kMostFullEighths) grow();
    place(Slot{key_of(node, byte), child});
    ++count_;
  }

  // Points the edge, which must be there, at another child.
  void redirect(std::size_t node, unsigned char byte, std::size_t child) noexcept {
    const std::uint64_t key = key_of(node, byte);
    std::size_t slot = slot_of(key);
    while (slots_[slot].key != key) slot = (slot + 1) & mask_;
    slots_[slot].child = child;
  }

  std::size_t footprint() const noexcept { return slots_.capacity() * sizeof(Slot); }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::size_t child = 0;
  };
  // No edge leaves the root here, so no key is 0.
  static constexpr std::uint64_t kEmpty = 0;
  // Grown before more than 5/8 full, so that a probe that misses ends after
  // a few slots.
  static constexpr std::size_t kMostFullEighths = 5;
  static constexpr std::size_t kFirstSlots = 64;

  static std::uint64_t key_of(std::size_t node, unsigned char byte) noexcept {
    return std::uint64_t{node} << 8 | byte;
  }
  // Fibonacci hashing: the top bits of the product spread the consecutive
  // node numbers of one path over the table.
  std::size_t slot_of(std::uint64_t key) const noexcept {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
  }
  void place(const Slot& slot) noexcept {
    std::size_t at = slot_of(slot.key);
    while (slots_[at].key != kEmpty) at = (at + 1) & mask_;
    slots_[at] = slot;
  }
  void grow() { resize(slots_.empty() ? kFirstSlots : 2 * slots_.size()); }
  void resize(std::size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    mask_ = size - 1;
    shift_ = 64 - std::countr_zero(size);
    for (const Slot& moved : old) {
      if (moved.key != kEmpty) place(moved);
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  int shift_ = 63;
  std::size_t count_ = 0;
};

}  // namespace argline::detail
