// A parse's entries as they cross back in one go: the key and value texts
// as pieces of a few strings, and the words that cut them apart (their
// layout is written down with the code that reads them, fill_result.mjs).
// Keys that are option names or "__text", which the reader already holds as
// strings, come back as numbers, so that no key string is made twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "argline/parsed_values.hpp"
#include "argline/types.hpp"

namespace argline::boundary {

// What ends a result early, after the entries before it are set.
enum class ResultFailure : std::int32_t {
  kNone = 0,
  kKeyHoldsNul = 1,
  kValueTooLong = 2,
  kKeyFailed = 3,
};

inline constexpr std::size_t kHeaderWords = 3;
inline constexpr std::int32_t kNewString = 0x40000000;
// A string is cut well before the host's longest, so that a long result
// never needs one string the host cannot make.
inline constexpr std::size_t kStringBytes = std::size_t{1} << 24;
// A value this long becomes a string of its own, made from its bytes where
// they are: no copy into the pieces, and no code units to count.
inline constexpr std::size_t kOwnStringBytes = 4096;
// The value word of such a value: the next of the own strings.
inline constexpr std::int32_t kOwnString = -1;

// The reader's key names: the option names in order, then "__text". Views
// into the configuration, which must outlive this.
class KeyNames {
 public:
  explicit KeyNames(const ParserConfig& config);

  // The index of the first name equal to `key` among the first 16 names,
  // else that of "__text" when `key` is it, else -1: a key beyond those
  // comes back as a piece instead, which costs a string but no search.
  std::int32_t find(std::string_view key) const noexcept;

  // The bytes it holds on the heap.
  std::size_t footprint() const noexcept {
    return names_.capacity() * sizeof(std::string_view);
  }

 private:
  std::vector<std::string_view> names_;
};

struct EncodedResult {
  // Every piece, in order; the strings are consecutive ranges of it.
  std::string bytes;
  // Where each string ends in `bytes`.
  std::vector<std::size_t> string_ends;
  std::vector<std::int32_t> words;
  // The long values, in order, each a string of its own.
  std::vector<std::string> own_strings;
};

// Encodes the entries of `values` into `into`, in the map's order, until one
// cannot be a JavaScript string of at most `max_string_bytes` bytes or its
// key holds a NUL; entries from there on are dropped. A key that cannot be
// made adds its failure message as one more string. What `into` held is
// replaced; its room is reused.
//
// Example, with the names {"file"}:
//   encode_result({{"mode", "prod"}, {"file", "x"}}, names, 1 << 29, into)
//   // bytes "modeprodx", string_ends {9}, words {2, 0, 0, 4, 8, ~0, 9}
//
// `plain` says that every key and value is ASCII without U+0000, as they
// are when the text and the configuration are (see is_plain): their lengths
// then count their code units, and no key needs a NUL search.
void encode_result(ParsedValues values, const KeyNames& names, std::size_t max_string_bytes,
                   EncodedResult& into, bool plain = false);

// Whether `text` is ASCII without U+0000.
bool is_plain(std::string_view text) noexcept;

}  // namespace argline::boundary
