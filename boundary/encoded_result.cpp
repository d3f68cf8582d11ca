#include "encoded_result.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace argline::boundary {
namespace {

// Linear search beats hashing for the few names most configurations have.
constexpr std::size_t kMostNamesSearchedInOrder = 16;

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
    units -= static_cast<std::size_t>(std::popcount(continuations));
    units += static_cast<std::size_t>(std::popcount(four_byte_leads));
  }
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) continue;
    if ((byte & 0xC0) == 0x80) --units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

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

class ResultWriter {
 public:
  ResultWriter(EncodedResult& into, std::size_t entries, std::size_t bytes, bool plain)
      : result_(into), plain_(plain) {
    result_.bytes.clear();
    result_.string_ends.clear();
    result_.words.clear();
    result_.own_strings.clear();
    result_.bytes.reserve(bytes);
    result_.words.reserve(kHeaderWords + 2 * entries);
    result_.words.resize(kHeaderWords, 0);
  }

  // Appends a piece and its end word.
  void piece(std::string_view text) {
    std::int32_t flag = 0;
    if (string_bytes_ > 0 && string_bytes_ + text.size() > kStringBytes) {
      result_.string_ends.push_back(result_.bytes.size());
      string_bytes_ = 0;
      string_units_ = 0;
      flag = kNewString;
    }
    result_.bytes.append(text);
    string_bytes_ += text.size();
    string_units_ += plain_ ? text.size() : utf16_units(text);
    result_.words.push_back(static_cast<std::int32_t>(string_units_) | flag);
  }

  void name(std::int32_t index) { result_.words.push_back(~index); }

  void own_string(std::string&& text) {
    result_.own_strings.push_back(std::move(text));
    result_.words.push_back(kOwnString);
  }

  void entry_done() { ++entries_; }

  void finish(ResultFailure failure = ResultFailure::kNone, std::int32_t detail = 0) {
    result_.words.resize(kHeaderWords + 2 * entries_);
    result_.string_ends.push_back(result_.bytes.size());
    result_.words[0] = static_cast<std::int32_t>(entries_);
    result_.words[1] = static_cast<std::int32_t>(failure);
    result_.words[2] = detail;
  }

  // The failure message becomes a string of its own, the last.
  void finish_with_message(std::string_view message) {
    result_.string_ends.push_back(result_.bytes.size());
    result_.bytes.append(message);
    finish(ResultFailure::kKeyFailed);
  }

 private:
  EncodedResult& result_;
  const bool plain_;
  std::size_t entries_ = 0;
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

void encode_result(ParsedValues values, const KeyNames& names, std::size_t max_string_bytes,
                   EncodedResult& into, bool plain) {
  // Ends must stay below the flag that marks a new string.
  const std::size_t longest = std::min<std::size_t>(max_string_bytes, kNewString - 1);
  std::vector<ParsedValues::Entry> entries = std::move(values).release();
  std::size_t bytes = 0;
  for (const ParsedValues::Entry& entry : entries) {
    bytes += entry.first.size();
    if (entry.second.size() < kOwnStringBytes) bytes += entry.second.size();
  }
  ResultWriter writer(into, entries.size(), bytes, plain);
  for (ParsedValues::Entry& entry : entries) {
    const std::string& key = entry.first;
    const std::string& value = entry.second;
    if (value.size() > longest) return writer.finish(ResultFailure::kValueTooLong);
    const std::size_t nul = plain ? std::string::npos : key.find('\0');
    if (nul != std::string::npos) {
      return writer.finish(ResultFailure::kKeyHoldsNul, static_cast<std::int32_t>(nul));
    }
    const std::int32_t index = names.find(key);
    if (index >= 0) {
      writer.name(index);
    } else if (key.size() > longest) {
      return writer.finish_with_message(key_failure_message(key));
    } else {
      writer.piece(key);
    }
    if (value.size() >= kOwnStringBytes) {
      writer.own_string(std::move(entry.second));
    } else {
      writer.piece(value);
    }
    writer.entry_done();
    // Each entry goes as soon as it is copied, so a long result is held
    // about once, not twice.
    std::string().swap(entry.second);
    std::string().swap(entry.first);
  }
  writer.finish();
}

}  // namespace argline::boundary
