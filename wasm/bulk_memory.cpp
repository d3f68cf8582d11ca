// The C library's byte copies and fills, as the host's own: with bulk
// memory, each is one instruction that the host runs natively, and the
// module carries no loops of its own for them, which a process's first call
// would otherwise compile.
#include <cstddef>

extern "C" {

void* memcpy(void* __restrict to, const void* __restrict from, std::size_t size) {
  __builtin_memcpy(to, from, size);
  return to;
}

void* memmove(void* to, const void* from, std::size_t size) {
  __builtin_memmove(to, from, size);
  return to;
}

void* memset(void* to, int byte, std::size_t size) {
  __builtin_memset(to, byte, size);
  return to;
}

}  // extern "C"
