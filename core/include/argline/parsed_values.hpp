// The result of a parse: a map from key text to value text, both owned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace argline {

// Keys are compared by bytes: no case folding, no normalisation. The order of
// entries is unspecified and may differ between two identical parses.
//
// Lookups hash with SipHash-1-3 under a key drawn at random once per process,
// so that nobody who chooses the keys can predict collisions and make a parse
// quadratic. A parse stores one value per token and keys repeat a lot, so the
// few most recently used keys are found again without hashing.
class ParsedValues {
 public:
  using Entry = std::pair<std::string, std::string>;
  using const_iterator = std::vector<Entry>::const_iterator;

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }

  // The entry of `key`, or end(). Allocates nothing.
  const_iterator find(std::string_view key) const noexcept;

  // The value stored under `key`, inserted empty first if there is none.
  std::string& value_of(std::string_view key) {
    std::size_t& recent = recent_[recent_slot(key)];
    if (recent != 0 && std::string_view(entries_[recent - 1].first) == key) {
      return entries_[recent - 1].second;
    }
    return value_of_hashed(key, recent);
  }

  // Hands over every entry and leaves the map empty.
  std::vector<Entry> release() && noexcept;

 private:
  static constexpr std::size_t kNoEntry = SIZE_MAX;

  // Open addressing: a slot holds a key's hash and its entry's index + 1, or
  // 0 when free. The table's size is a power of two; it is kept at most half
  // full.
  struct Slot {
    std::uint64_t hash;
    std::size_t entry;
  };

  // Not a hash: a cheap pick of a shortcut slot, verified by a full compare.
  static std::size_t recent_slot(std::string_view key) noexcept {
    std::uint64_t digest = key.size();
    if (!key.empty()) {
      digest = digest << 16 |
               std::uint64_t{static_cast<unsigned char>(key.front())} << 8 |
               static_cast<unsigned char>(key.back());
    }
    return static_cast<std::size_t>((digest * 0x9E3779B97F4A7C15ULL) >> 60);
  }

  std::string& value_of_hashed(std::string_view key, std::size_t& recent);
  std::size_t find_index(std::string_view key, std::uint64_t hash) const noexcept;
  std::size_t insert(std::string_view key, std::uint64_t hash);
  void grow_slots();

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
  // Entry index + 1 of a recently used key, by a cheap digest of the key.
  // Only a shortcut: a miss falls back to the hashed lookup.
  std::array<std::size_t, 16> recent_{};
};

// Hashes bytes with SipHash-1-3 under the per-process random key.
std::uint64_t seeded_hash(std::string_view bytes) noexcept;

// Appends `value` to the entry of `key`, creating the entry with an empty
// value first if there is none. A non-empty stored value is joined to the new
// one with exactly one space; an empty one with nothing. Copies what it keeps,
// so both views may die after the call.
//
// Example:
//   assign_value(map, "tag", "a");  // tag = "a"
//   assign_value(map, "tag", "");   // tag = "a "
//   assign_value(map, "tag", "b");  // tag = "a  b"
inline void assign_value(ParsedValues& values, std::string_view key,
                         std::string_view value) {
  std::string& stored = values.value_of(key);
  if (!stored.empty()) stored.push_back(' ');
  stored.append(value);
}

}  // namespace argline
