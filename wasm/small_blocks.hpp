// Small blocks of memory from a pool the object holds: slabs that each hold
// blocks of one size, and a free list per size. The WebAssembly module puts
// it in front of the C library's allocator (small_blocks.cpp): a process's
// first calls ask for small blocks almost only, so they run this short code
// and not the C library's allocator, which the host would otherwise compile
// at the first call, at some 0.2 ms.
//
// Blocks are aligned to 16 bytes. A freed block goes back to its size's
// list, never to another size. When a size needs a slab and none is left,
// allocate() gives nullptr and the caller asks elsewhere. Not thread-safe:
// the module runs one call at a time.
//
// Example:
//   static SmallBlocks<16, 16384> blocks;
//   void* p = blocks.allocate(40);   // a block of 48 bytes
//   blocks.owns(p);                  // true
//   blocks.release(p);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace argline::wasm {

// The block sizes: steps of a half or a third between powers of two, so
// that from 32 bytes on no block wastes more than a third of itself.
inline constexpr std::array<std::size_t, 18> kBlockSizes{
    16, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096, 6144, 8192};

template <std::size_t kSlabs, std::size_t kSlabBytes>
class SmallBlocks {
 public:
  // The largest block served; larger ones are the caller's to find.
  static constexpr std::size_t kLargest = kBlockSizes.back();
  static_assert(kSlabBytes % 16 == 0 && kSlabBytes >= kLargest);

  // Constant and all zeros, so that a global one is ready before any code
  // runs and takes no room in a binary.
  constexpr SmallBlocks() noexcept = default;
  SmallBlocks(const SmallBlocks&) = delete;
  SmallBlocks& operator=(const SmallBlocks&) = delete;

  // A block of at least `size` bytes, `size` at most kLargest; nullptr when
  // no slab is left for its size.
  void* allocate(std::size_t size) noexcept {
    const std::size_t size_class = kClassBySixteen[(size + 15) / 16];
    if (Free* block = free_[size_class]) {
      free_[size_class] = block->next;
      return block;
    }
    const std::size_t bytes = kBlockSizes[size_class];
    if (end_[size_class] - next_[size_class] < bytes) {
      if (slabs_used_ == kSlabs) return nullptr;
      slab_class_[slabs_used_] = static_cast<std::uint8_t>(size_class);
      next_[size_class] = slabs_used_ * kSlabBytes;
      end_[size_class] = next_[size_class] + kSlabBytes;
      ++slabs_used_;
    }
    void* block = pool_.data() + next_[size_class];
    next_[size_class] += bytes;
    return block;
  }

  // Whether `block` came from allocate().
  bool owns(const void* block) const noexcept {
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const auto start = reinterpret_cast<std::uintptr_t>(pool_.data());
    return at >= start && at - start < pool_.size();
  }

  // The bytes an owned block holds.
  std::size_t room(const void* block) const noexcept { return kBlockSizes[class_of(block)]; }

  // Takes back an owned block.
  void release(void* block) noexcept {
    const std::size_t size_class = class_of(block);
    auto* freed = static_cast<Free*>(block);
    freed->next = free_[size_class];
    free_[size_class] = freed;
  }

 private:
  struct Free {
    Free* next;
  };

  static constexpr std::size_t kClasses = kBlockSizes.size();

  // The size class of each size, in steps of 16 bytes.
  static constexpr std::array<std::uint8_t, kLargest / 16 + 1> kClassBySixteen = [] {
    std::array<std::uint8_t, kLargest / 16 + 1> table{};
    std::size_t size_class = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
      while (kBlockSizes[size_class] < 16 * i) ++size_class;
      table[i] = static_cast<std::uint8_t>(size_class);
    }
    return table;
  }();

  std::size_t class_of(const void* block) const noexcept {
    const auto offset = static_cast<std::size_t>(static_cast<const unsigned char*>(block) - pool_.data());
    return slab_class_[offset / kSlabBytes];
  }

  alignas(16) std::array<unsigned char, kSlabs * kSlabBytes> pool_{};
  std::array<std::uint8_t, kSlabs> slab_class_{};
  std::size_t slabs_used_ = 0;
  std::array<Free*, kClasses> free_{};
  // Where the newest slab of each size has room, up to its end, as offsets
  // into the pool.
  std::array<std::size_t, kClasses> next_{};
  std::array<std::size_t, kClasses> end_{};
};

}  // namespace argline::wasm
