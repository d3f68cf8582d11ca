#include "encoded_result.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace argline::boundary {
namespace {

// For the calls made once per key or value.
#if defined(__GNUC__) || defined(__clang__)
#define ARGLINE_PER_ENTRY [[gnu::always_inline]] inline
#else
#define ARGLINE_PER_ENTRY inline
#endif

// For what only a text beyond plain ASCII needs: compiled to WebAssembly,
// kept out of line, as the host compiles each function when it first runs,
// and most processes parse ASCII only.
#if defined(__wasm__)
#define ARGLINE_BEYOND_ASCII [[gnu::noinline]]
#else
#define ARGLINE_BEYOND_ASCII ARGLINE_PER_ENTRY
#endif

// Linear search beats hashing for the few names most configurations have.
constexpr std::size_t kMostNamesSearchedInOrder = 16;

// How many bytes of `tops` are 0x80, where every byte is 0x80 or 0: one
// multiply adds the eight bits, moved down to the bottom of their bytes, in
// the top byte. A popcount would do, but without the instruction, which
// x86-64 does not promise, it is a call.
constexpr std::size_t count_top_bits(std::uint64_t tops) noexcept {
  return static_cast<std::size_t>(((tops >> 7) * 0x0101010101010101u) >> 56);
}

// The UTF-16 code units of valid UTF-8: one per character, two for a
// character of four bytes, that is, one per byte but continuation bytes,
// plus one per lead byte of four. Eight bytes at a time: a continuation byte
// has its top bit set and the next one clear, a lead of four its top four
// bits set.
std::size_t utf16_units(std::string_view text) {
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  std::size_t units = text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if ((word & kTops) == 0) continue;
    const std::uint64_t continuations = word & ~(word << 1) & kTops;
    const std::uint64_t four_byte_leads = word & (word << 1) & (word << 2) & (word << 3) & kTops;
    units -= count_top_bits(continuations);
    units += count_top_bits(four_byte_leads);
  }
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) continue;
    if ((byte & 0xC0) == 0x80) --units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

// The value of every flag, which the filler holds as a string of its own.
constexpr std::string_view kTrue = "true";

// A message of more than this many bytes is thrown cut, as every message the
// module makes.
constexpr std::size_t kCutMessageBytes = 1024;

std::string key_failure_message(std::string_view key) {
  std::string message = "Failed to set property with field `";
  const std::size_t total = message.size() + key.size() + 1;
  if (total <= kCutMessageBytes) return message.append(key).append("`");
  std::size_t end = kCutMessageBytes - message.size();
  // Step back over UTF-8 continuation bytes to the start of a character.
  while (end > 0 && (static_cast<unsigned char>(key[end]) & 0xC0) == 0x80) --end;
  message.append(key.substr(0, end));
  return message.append("... (message cut from ").append(std::to_string(total)).append(" bytes)");
}

// Writes the valid UTF-8 `from`, every character below U+0100, as Latin-1
// at `to`, which may be `from` itself: a two-byte character's lead (0xC2 or
// 0xC3) gives the top two bits of its byte, its continuation the rest.
// ASCII, most of any text, is copied eight bytes at a time. Gives the bytes
// written, never more than were read.
std::size_t write_latin1(const char* from, std::size_t size, char* to) {
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  char* const start = to;
  std::size_t i = 0;
  while (i < size) {
    if (i + 8 <= size) {
      std::uint64_t word = 0;
      std::memcpy(&word, from + i, 8);
      if ((word & kTops) == 0) {
        std::memmove(to, from + i, 8);
        to += 8;
        i += 8;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(from[i]);
    if (byte < 0x80) {
      *to++ = static_cast<char>(byte);
      i += 1;
    } else {
      const auto next = static_cast<unsigned char>(from[i + 1]);
      *to++ = static_cast<char>(((byte & 0x03) << 6) | (next & 0x3F));
      i += 2;
    }
  }
  return static_cast<std::size_t>(to - start);
}

std::size_t append_latin1(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.resize(start + text.size());
  const std::size_t written = write_latin1(text.data(), text.size(), out.data() + start);
  out.resize(start + written);
  return written;
}

void to_latin1_in_place(std::string& text) {
  text.resize(write_latin1(text.data(), text.size(), text.data()));
}

// The most entries whose room the map gets back after a result: a long
// result's room goes with it.
constexpr std::size_t kMostEntriesGivenBack = 256;

// A key or value with this much room is let go as soon as it is encoded.
constexpr std::size_t kFreedAtOnceBytes = 256;

// The shortest key or value that is sent as where it stands in a text that
// is not plain ASCII. V8 copies a slice shorter than 13 units rather than
// point into its string.
constexpr std::size_t kLeastCountedStretch = 16;

struct Stretch {
  std::int32_t start;
  std::int32_t end;
};

// Where keys and values stand in the caller's string: byte offsets into the
// parsed text become UTF-16 offsets, counted on from the last one found,
// as a parse's entries come in the order of their first tokens.
class TextStretches {
 public:
  TextStretches(std::string_view text, PieceForm form) : text_(text), form_(form) {}

  // Whether `bytes`, which the parse found at `source`, stand there in the
  // text, at or after the last stretch found, as they stand in the caller's
  // string; if so, where. The parse of this text found them there, so
  // their bytes are not compared again.
  ARGLINE_PER_ENTRY bool find(const char* source, std::string_view bytes, Stretch& found) {
    const auto at = reinterpret_cast<std::uintptr_t>(source);
    const auto begin = reinterpret_cast<std::uintptr_t>(text_.data());
    if (source == nullptr || at < begin + byte_ || at > begin + text_.size()) return false;
    const std::size_t offset = at - begin;
    if (bytes.size() > text_.size() - offset) return false;
    if (form_ == PieceForm::kPlain) {
      found = {static_cast<std::int32_t>(offset),
               static_cast<std::int32_t>(offset + bytes.size())};
      return true;
    }
    // Elsewhere a stretch costs a count of the units before it, which a
    // short piece does not repay: the host copies a short slice anyway.
    if (bytes.size() < kLeastCountedStretch) return false;
    return find_counted(offset, bytes, found);
  }

  // A stretch of a text that is not plain ASCII, whose units are counted.
  ARGLINE_BEYOND_ASCII bool find_counted(std::size_t offset, std::string_view bytes, Stretch& found) {
    // A lone surrogate in the caller's string is U+FFFD here.
    if (form_ == PieceForm::kUtf8 && bytes.find("\xEF\xBF\xBD") != std::string_view::npos) {
      return false;
    }
    unit_ += utf16_units(text_.substr(byte_, offset - byte_));
    const std::size_t end = unit_ + utf16_units(bytes);
    found = {static_cast<std::int32_t>(unit_), static_cast<std::int32_t>(end)};
    byte_ = offset + bytes.size();
    unit_ = end;
    return true;
  }

 private:
  const std::string_view text_;
  const PieceForm form_;
  // The end of the last stretch found, in bytes and in units; a plain
  // text's are the same and are not kept.
  std::size_t byte_ = 0;
  std::size_t unit_ = 0;
};

class ResultWriter {
 public:
  ResultWriter(EncodedResult& into, std::size_t entries, std::size_t bytes, PieceForm form)
      : result_(into), form_(form) {
    // ASCII is Latin-1 too, which the host copies without decoding.
    result_.latin1 = form == PieceForm::kLatin1 || form == PieceForm::kPlain;
    result_.bytes.clear();
    result_.string_ends.clear();
    result_.words.clear();
    result_.own_strings.clear();
    result_.bytes.reserve(bytes);
    result_.words.reserve(kHeaderWords + 2 * entries);
    result_.words.resize(kHeaderWords, 0);
  }

  // Appends a piece and its end word.
  ARGLINE_PER_ENTRY void piece(std::string_view text) {
    std::int32_t flag = 0;
    if (string_bytes_ > 0 && string_bytes_ + text.size() > kStringBytes) {
      result_.string_ends.push_back(result_.bytes.size());
      string_bytes_ = 0;
      string_units_ = 0;
      flag = kNewString;
    }
    string_bytes_ += text.size();
    if (form_ == PieceForm::kPlain) {
      result_.bytes.append(text);
      string_units_ += text.size();
    } else {
      string_units_ += append_counted(text);
    }
    result_.words.push_back(static_cast<std::int32_t>(string_units_) | flag);
  }

  // A piece of a text that is not plain ASCII: its units are counted.
  ARGLINE_BEYOND_ASCII std::size_t append_counted(std::string_view text) {
    if (form_ == PieceForm::kLatin1) return append_latin1(result_.bytes, text);
    result_.bytes.append(text);
    return utf16_units(text);
  }

  void name(std::int32_t index) { result_.words.push_back(~index); }

  // A key or value found in the caller's text, from `start` to `end`, sent
  // as `base` less its start, then its end.
  void stretch(std::int32_t base, Stretch stretch) {
    result_.words.push_back(base - stretch.start);
    result_.words.push_back(stretch.end);
  }

  void word(std::int32_t word) { result_.words.push_back(word); }

  void own_string(std::string&& text) {
    if (form_ == PieceForm::kLatin1) to_latin1_in_place(text);
    result_.own_strings.push_back(std::move(text));
    result_.words.push_back(kOwnString);
  }

  void entry_done() {
    ++entries_;
    done_words_ = result_.words.size();
  }

  // The keys given slots from `first` on, `count` of them, follow as keys
  // of their own, ahead of the entries.
  void known_keys_ahead(std::int32_t first, std::int32_t count) {
    result_.words[3] = count;
    result_.words[4] = first;
  }

  void known_keys_done() { done_words_ = result_.words.size(); }

  void finish(ResultFailure failure = ResultFailure::kNone, std::int32_t detail = 0) {
    result_.words.resize(done_words_);
    result_.string_ends.push_back(result_.bytes.size());
    result_.words[0] = static_cast<std::int32_t>(entries_);
    result_.words[1] = static_cast<std::int32_t>(failure);
    result_.words[2] = detail;
  }

  // The failure message becomes a string of its own, the last.
  void finish_with_message(std::string_view message) {
    result_.string_ends.push_back(result_.bytes.size());
    if (form_ == PieceForm::kLatin1) {
      append_latin1(result_.bytes, message);
    } else {
      result_.bytes.append(message);
    }
    finish(ResultFailure::kKeyFailed);
  }

 private:
  EncodedResult& result_;
  const PieceForm form_;
  std::size_t entries_ = 0;
  // The words of the entries done, the header's included.
  std::size_t done_words_ = kHeaderWords;
  std::size_t string_bytes_ = 0;
  std::size_t string_units_ = 0;
};

}  // namespace

KeyNames::KeyNames(const ParserConfig& config) {
  names_.reserve(config.options.size() + 1);
  for (const OptionConfig& option : config.options) names_.push_back(option.name);
  names_.push_back(kCollectorKey);
}

std::int32_t KeyNames::find(std::string_view key) const noexcept {
  const std::size_t searched = std::min(names_.size(), kMostNamesSearchedInOrder);
  for (std::size_t i = 0; i < searched; ++i) {
    if (names_[i] == key) return static_cast<std::int32_t>(i);
  }
  // Beyond those, only the collector key is worth a number: the rest come
  // back as pieces, which costs a string but no search.
  if (names_.back() == key) return static_cast<std::int32_t>(names_.size() - 1);
  return -1;
}

bool is_plain(std::string_view text) noexcept {
  // A byte is 0x80 or more, or 0, when its top bit is set or it has no low
  // bit set; eight at a time: (b - 1) sets the top bit of a 0 byte.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if (((word | (word - kOnes)) & kTops) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0 || byte >= 0x80) return false;
  }
  return true;
}

bool is_latin1(std::string_view text) noexcept {
  // A byte is 0xC4 or more when its top two bits are set and its low six
  // make at least 4, which adding 0x3C carries into bit 6; eight at a time,
  // with no carry from one byte into the next (0x3F + 0x3C < 0x80).
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  constexpr std::uint64_t kSeconds = 0x4040404040404040u;
  constexpr std::uint64_t kLows = 0x3F3F3F3F3F3F3F3Fu;
  constexpr std::uint64_t kAdd = 0x3C3C3C3C3C3C3C3Cu;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    const std::uint64_t lead = word & (word << 1) & kTops;
    const std::uint64_t past = ((word & kLows) + kAdd) & kSeconds;
    if ((lead & (past << 1)) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0xC4) return false;
  }
  return true;
}

namespace {

// Whether `source` points into `text`.
bool stands_in(std::string_view text, const char* source) noexcept {
  const auto at = reinterpret_cast<std::uintptr_t>(source);
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  return source != nullptr && at >= begin && at < begin + text.size();
}

// Whether the entry cannot be sent, so that it and every one after it are
// dropped; `index` is its key's name index, or -1. A value is made from its
// UTF-8 bytes, which the host measures against its longest string, but a
// property's key only by the code units it comes to: a key of more bytes
// than that is still a key the host sets.
bool entry_fails(const ParsedValues::Entry& entry, std::int32_t index, bool plain,
                 std::size_t longest) {
  if (entry.second.size() > longest) return true;
  if (!plain && entry.first.find('\0') != std::string::npos) return true;
  const std::string& key = entry.first;
  return index < 0 && key.size() > longest && (plain || utf16_units(key) > longest);
}

}  // namespace

void encode_result(ParsedValues&& values, const KeyNames& names, std::size_t max_string_bytes,
                   EncodedResult& into, PieceForm form, std::string_view text, KnownKeys* known) {
  const bool plain = form == PieceForm::kPlain;
  // Ends must stay below the flag that marks a new string.
  const std::size_t longest = std::min<std::size_t>(max_string_bytes, kNewString - 1);
  std::vector<ParsedValues::Source> sources = values.take_sources();
  if (text.empty()) sources.clear();
  sources.resize(values.size());
  std::vector<ParsedValues::Entry> entries = std::move(values).release();
  // However the encoding ends, the map is left empty, with the room of a
  // short result for the next parse into it; a long result's room, its key
  // table's too, goes now rather than at that parse.
  struct GiveBack {
    ParsedValues& values;
    std::vector<ParsedValues::Entry>& entries;
    std::vector<ParsedValues::Source>& sources;
    ~GiveBack() {
      if (entries.capacity() <= kMostEntriesGivenBack) {
        values.reuse(std::move(entries), std::move(sources));
      } else {
        values.clear();
      }
    }
  } give_back{values, entries, sources};

  // Each key's word where it is a name or a known key, 0 where it is sent
  // as a piece or a stretch; the new known keys, which go ahead of every
  // entry. Found up to the first entry that cannot be sent, so that none
  // of its keys or later ones takes a slot.
  std::vector<std::int32_t>& key_words = into.key_words;
  key_words.assign(entries.size(), 0);
  std::size_t sendable = entries.size();
  std::size_t new_keys = 0;
  std::int32_t first_new_slot = 0;
  if (known != nullptr) {
    known->make_room_for_a_call();
    first_new_slot = static_cast<std::int32_t>(known->size());
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& key = entries[i].first;
    // A key that stands in the text came from an option token: it is sent
    // as a known key or as where it stands, which the filler takes as
    // cheaply, and only keys from elsewhere are looked for among the names.
    const std::int32_t index = stands_in(text, sources[i].key) ? -1 : names.find(key);
    if (entry_fails(entries[i], index, plain, longest)) {
      sendable = i;
      break;
    }
    if (index >= 0) {
      key_words[i] = ~index;
      continue;
    }
    if (known == nullptr) continue;
    bool added = false;
    const std::int32_t slot =
        known->find_or_add(key, new_keys < KnownKeys::kMostNewPerCall, added);
    if (added) ++new_keys;
    if (slot >= 0) key_words[i] = kKnownKeys - slot;
  }

  // Room for the pieces: what the parse did not find in the text. A short
  // part found outside plain ASCII is a piece too, and the room grows for
  // it.
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (sources[i].key == nullptr) bytes += entries[i].first.size();
    if (sources[i].value == nullptr && entries[i].second.size() < kOwnStringBytes) {
      bytes += entries[i].second.size();
    }
  }
  ResultWriter writer(into, entries.size() + new_keys, bytes, form);
  TextStretches stretches(text, form);
  Stretch found{};
  // The key of an entry that is neither a name nor a known key.
  auto send_key = [&](std::size_t i) {
    const std::string& key = entries[i].first;
    if (stretches.find(sources[i].key, key, found)) {
      writer.stretch(kTextKeys, found);
    } else {
      writer.piece(key);
    }
  };

  if (new_keys > 0) {
    // The slots were given in the entries' order. A known key is too
    // short to be a counted stretch, so sending these first leaves the
    // stretches' count where the entries start it.
    static_assert(KnownKeys::kLongestKey < kLeastCountedStretch);
    writer.known_keys_ahead(first_new_slot, static_cast<std::int32_t>(new_keys));
    std::int32_t next_slot = first_new_slot;
    for (std::size_t i = 0; i < sendable; ++i) {
      if (key_words[i] != kKnownKeys - next_slot) continue;
      send_key(i);
      ++next_slot;
    }
    writer.known_keys_done();
  }

  for (std::size_t i = 0; i < entries.size(); ++i) {
    ParsedValues::Entry& entry = entries[i];
    const std::string& key = entry.first;
    const std::string& value = entry.second;
    if (i == sendable) {
      if (value.size() > longest) return writer.finish(ResultFailure::kValueTooLong);
      const std::size_t nul = plain ? std::string::npos : key.find('\0');
      if (nul != std::string::npos) {
        return writer.finish(ResultFailure::kKeyHoldsNul, static_cast<std::int32_t>(nul));
      }
      return writer.finish_with_message(key_failure_message(key));
    }
    if (key_words[i] != 0) {
      writer.word(key_words[i]);
    } else {
      send_key(i);
    }
    if (value == kTrue) {
      writer.word(kTrueValue);
    } else if (stretches.find(sources[i].value, value, found)) {
      writer.stretch(kTextValues, found);
    } else if (value.size() >= kOwnStringBytes) {
      writer.own_string(std::move(entry.second));
    } else {
      writer.piece(value);
    }
    writer.entry_done();
    // Each long entry goes as soon as it is copied, so a long result is
    // held about once, not twice; a short one goes with the rest.
    if (entry.second.capacity() >= kFreedAtOnceBytes) std::string().swap(entry.second);
    if (entry.first.capacity() >= kFreedAtOnceBytes) std::string().swap(entry.first);
  }
  writer.finish();
}

}  // namespace argline::boundary
