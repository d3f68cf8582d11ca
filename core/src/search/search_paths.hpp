// The choice between each fast search of a parse and the plain search it
// stands in for. Both always give the same result; the plain ones stay so
// that the two can be checked against each other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace argline::detail {

// Lists of up to this many texts are searched one entry at a time; longer
// ones all at once, in a trie or an automaton, so that a search costs the
// length of the text, however many texts there are and whatever they share.
inline constexpr std::size_t kMostSearchedOneByOne = 8;

// The cut-off that never builds a trie: the plain search for every list.
inline constexpr std::size_t kAlwaysOneByOne = SIZE_MAX;

// A value map of up to this many keys finds a key by comparing it with each
// of them; a larger one by its hash.
inline constexpr std::size_t kMostKeysCompared = 32;

// Texts shorter than this are walked a character at a time. Compiled to
// WebAssembly, the block walk gains a text shorter than one block (64
// bytes) little (5% at most, SIMD and all), and its code costs a process's
// first call more to compile: V8 compiles each function of the module when
// it first runs, and most processes parse one short line.
#if defined(__wasm__)
inline constexpr std::size_t kLeastWalkedByBlocks = 64;
#else
inline constexpr std::size_t kLeastWalkedByBlocks = 0;
#endif

struct SearchPaths {
  // Longer lists are searched all at once; 0 searches every list so.
  std::size_t most_searched_one_by_one = kMostSearchedOneByOne;
  // Past this many keys the value map hashes them; 0 hashes every key.
  std::size_t most_keys_compared = kMostKeysCompared;
  // Whether a text that allows it is walked a block at a time rather than a
  // character at a time.
  bool blocks = true;
  // Shorter texts are walked a character at a time even so.
  std::size_t least_walked_by_blocks = kLeastWalkedByBlocks;
};

}  // namespace argline::detail
