// The module's malloc, free, calloc and realloc: small blocks from
// SmallBlocks while its pool has room, everything else from the C library's
// allocator. The link renames every call of these (wasm-ld's --wrap) to the
// __wrap_ functions here, and the C library's own are reached as __real_.
//
// The pool is a global of the module's own, not memory taken from the
// system: the C library's allocator takes all the memory past the module's
// globals that there is when it first runs, which would include any taken
// before it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "small_blocks.hpp"

extern "C" {
void* __real_malloc(std::size_t size);
void __real_free(void* block);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
std::size_t __real_malloc_usable_size(void* block);
}

namespace argline::wasm {
namespace {

// 256 KiB, as 16 slabs: a slab for each size a process's first calls ask
// for, and then some, with room for the blocks of a short line many times
// over.
using Blocks = SmallBlocks<16, 16 * 1024>;
// Constant-initialised, so ready for allocations made by other globals'
// constructors, whatever their order.
constinit Blocks blocks;

// A block of the pool, or nullptr when `size` is too large for it or its
// size has no slab left.
void* from_pool(std::size_t size) {
  return size <= Blocks::kLargest ? blocks.allocate(size) : nullptr;
}

void* allocate(std::size_t size) {
  void* block = from_pool(size);
  return block != nullptr ? block : __real_malloc(size);
}

}  // namespace
}  // namespace argline::wasm

using argline::wasm::blocks;

extern "C" {

void* __wrap_malloc(std::size_t size) { return argline::wasm::allocate(size); }

// Freeing nothing, as destructors often do, runs no code of the C
// library's either.
void __wrap_free(void* block) {
  if (block == nullptr) return;
  if (blocks.owns(block)) {
    blocks.release(block);
  } else {
    __real_free(block);
  }
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  const std::size_t bytes = count * size;
  void* block = argline::wasm::from_pool(bytes);
  return block != nullptr ? std::memset(block, 0, bytes) : __real_calloc(count, size);
}

// A small block stays where it is while it has room, and moves to a larger
// one, small or not, when it has not; a block of the C library's is the C
// library's to resize, however small it becomes.
void* __wrap_realloc(void* block, std::size_t size) {
  if (block == nullptr) return argline::wasm::allocate(size);
  if (!blocks.owns(block)) return __real_realloc(block, size);
  const std::size_t room = blocks.room(block);
  if (size <= room) return block;
  void* moved = argline::wasm::allocate(size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, room);
  blocks.release(block);
  return moved;
}

std::size_t __wrap_malloc_usable_size(void* block) {
  if (block == nullptr) return 0;
  return blocks.owns(block) ? blocks.room(block) : __real_malloc_usable_size(block);
}

}  // extern "C"
