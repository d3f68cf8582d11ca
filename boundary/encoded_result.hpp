// A parse's entries as they cross back in one go: the key and value texts
// as pieces of a few strings, and the words that cut them apart (their
// layout is written down with the code that reads them, fill_result.mjs).
// Keys that are option names or "__text", which the reader already holds as
// strings, come back as numbers, so that no key string is made twice (a key
// an option token spelled in the text is not looked for among them: it
// comes back as a known key or as where it stands).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "argline/parsed_values.hpp"
#include "argline/types.hpp"
#include "known_keys.hpp"

namespace argline::boundary {

// What ends a result early, after the entries before it are set.
enum class ResultFailure : std::int32_t {
  kNone = 0,
  kKeyHoldsNul = 1,
  kValueTooLong = 2,
  kKeyFailed = 3,
};

// The count of entries, what ends the result and its detail, then the count
// of known keys the result gives slots to and the first of those slots, and
// the id of the configuration in its cache (kConfigIdWord), which the
// encoder leaves 0 for the boundary to set.
inline constexpr std::size_t kHeaderWords = 6;
inline constexpr std::size_t kConfigIdWord = 5;
inline constexpr std::int32_t kNewString = 0x40000000;
// A string is cut well before the host's longest, so that a long result
// never needs one string the host cannot make.
inline constexpr std::size_t kStringBytes = std::size_t{1} << 24;
// A value this long becomes a string of its own, made from its bytes where
// they are: no copy into the pieces, and no code units to count.
inline constexpr std::size_t kOwnStringBytes = 4096;
// The value word of such a value: the next of the own strings.
inline constexpr std::int32_t kOwnString = -1;
// The value word of "true", the value of every flag.
inline constexpr std::int32_t kTrueValue = -2;
// A value that stands as it is in the parsed text, which the caller holds
// as a string already, is sent as where it stands there, in UTF-16 code
// units, and no piece is made of it: its value word is kTextValues less its
// start, and the next word its end.
inline constexpr std::int32_t kTextValues = -3;
// So is a key, with a key word of kTextKeys less its start. The key words
// above it are the known keys (kKnownKeys less their slot) and above those
// the key names (~index): no configuration has the 2^29 names that would
// reach them, as its packed form would be longer than any string.
inline constexpr std::int32_t kTextKeys = -1073741825;
inline constexpr std::int32_t kKnownKeys = -536870913;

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

// How the pieces' bytes are written, and what their ends count.
enum class PieceForm : std::uint8_t {
  // UTF-8 as parsed; ends count the UTF-16 code units of it.
  kUtf8,
  // ASCII without U+0000, as parsed: a byte is a unit (see is_plain).
  kPlain,
  // Every character below U+0100, one Latin-1 byte each: a byte is a unit,
  // and the host makes strings of them without decoding (see is_latin1).
  kLatin1,
};

struct EncodedResult {
  // Every piece, in order; the strings are consecutive ranges of it.
  std::string bytes;
  // The bytes, and the own strings', are Latin-1 (ASCII included) rather
  // than UTF-8.
  bool latin1 = false;
  // Where each string ends in `bytes`.
  std::vector<std::size_t> string_ends;
  std::vector<std::int32_t> words;
  // The long values, in order, each a string of its own.
  std::vector<std::string> own_strings;
  // Room the encoder works in: each entry's key word, where known before
  // the pieces are written.
  std::vector<std::int32_t> key_words;
};

// Encodes the entries of `values` into `into`, in the map's order, until one
// cannot be a JavaScript string of at most `max_string_bytes` bytes or its
// key holds a NUL; entries from there on are dropped. A key that cannot be
// made adds its failure message as one more string. What `into` held is
// replaced; its room is reused. `values` is left empty, with the room of
// its entries when they were few, for the next parse into it (see
// run_parser).
//
// Example, with the names {"file"}:
//   encode_result({{"mode", "prod"}, {"file", "x"}}, names, 1 << 29, into)
//   // bytes "modeprodx", string_ends {9}, words {2, 0, 0, 0, 0, 0, 4, 8, ~0, 9}
//   encode_result(run_parser("x --mode=prod", compiled), names, 1 << 29, into,
//                 PieceForm::kPlain, "x --mode=prod")
//   // bytes "", words {2, 0, 0, 0, 0, 0, ~0, kTextValues - 0, 1,
//   //                  kTextKeys - 4, 8, kTextValues - 9, 13}
//   // and again with an empty KnownKeys: "mode" gets slot 0, ahead
//   // words {2, 0, 0, 1, 0, 0, kTextKeys - 4, 8,
//   //        ~0, kTextValues - 0, 1, kKnownKeys - 0, kTextValues - 9, 13}
//
// `form` says how the pieces are written: kPlain when every key and value
// is ASCII without U+0000, as they are when the text and the configuration
// are (see is_plain); kLatin1 when every character is below U+0100, as they
// are when the text and the configuration are (see is_latin1).
//
// `text`, when given, must be the text `values` were parsed from, where it
// was parsed, as the caller holds it: a key or value that the parse found
// standing in it as it is comes back as where it stands (kTextKeys,
// kTextValues) rather than as a piece. Where the caller's string may differ
// from `text` (a lone surrogate becomes U+FFFD in UTF-8), no part holding
// U+FFFD does so.
//
// `known`, when given, holds the keys the filler knows by slot: a key held
// there comes back as its slot, and a short key not held yet is given one,
// sent ahead of the entries so that the filler holds it before it sets any.
void encode_result(ParsedValues&& values, const KeyNames& names, std::size_t max_string_bytes,
                   EncodedResult& into, PieceForm form = PieceForm::kUtf8,
                   std::string_view text = {}, KnownKeys* known = nullptr);

// Whether `text` is ASCII without U+0000.
bool is_plain(std::string_view text) noexcept;

// Whether the valid UTF-8 `text` holds only characters below U+0100: no
// byte of it is 0xC4 or more, the leads of every character from U+0100 on.
bool is_latin1(std::string_view text) noexcept;

}  // namespace argline::boundary
