// How the value map finds its keys, and the parse's direct access to it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "always_inline.hpp"
#include "argline/parsed_values.hpp"
#include "search/bytes.hpp"
#include "search/search_paths.hpp"
#include "values/seeded_hash.hpp"

namespace argline::detail {

// How ParsedValues finds its keys. A map of up to kMostKeysCompared keys
// (the cut-off a caller gives) has no table: a key is found by comparing its
// bytes with each entry's, which costs less than drawing its hash and
// allocates nothing, and most lines have no more keys than that. A larger map
// has a table of open addressing over the entries, two words a slot, a key's
// hash and its entry's index + 1 (0 when the slot is free). The number of
// slots is a power of two and the table is kept at most half full.
//
// Lookups in the table hash with SipHash-1-3 under a key drawn at random once
// per process, so that nobody who chooses the keys can predict collisions and
// make a parse quadratic; without a table a lookup makes at most as many
// compares as the cut-off, whatever the keys. A map that has a table keeps
// it, whatever cut-off a later caller gives.
struct KeyTable {
  using Entries = std::vector<ParsedValues::Entry>;
  using Table = std::vector<std::uint64_t>;
  static constexpr std::size_t npos = SIZE_MAX;
  // Entries reserved at the first key: a short line's keys, without asking
  // for more memory than the allocator keeps at hand.
  static constexpr std::size_t kFirstEntries = 16;

  // The entry of `key`, or npos.
  static std::size_t find(const Entries& entries, const Table& table,
                          std::string_view key) noexcept {
    if (table.empty()) return find_compared(entries, key);
    return find_hashed(entries, table, key, seeded_hash(key));
  }

  struct Found {
    std::size_t entry;
    bool added;  // with `value`, as there was no entry of the key
  };

  // The entry of `key`, added holding `value` if there is none; a map
  // without a table gets one when it grows past `most_compared` keys.
  static Found find_or_add(Entries& entries, Table& table, std::string_view key,
                           std::string_view value, std::size_t most_compared) {
    if (table.empty()) {
      const std::size_t found = find_compared(entries, key);
      if (found != npos) return {found, false};
      if (entries.size() < most_compared) return {add_entry(entries, key, value), true};
    }
    const std::uint64_t hash = seeded_hash(key);
    const std::size_t found = find_hashed(entries, table, key, hash);
    if (found != npos) return {found, false};
    return {insert(entries, table, key, value, hash), true};
  }

  // find_or_add() for a key known to have no entry: nothing is searched.
  static std::size_t add(Entries& entries, Table& table, std::string_view key,
                         std::string_view value, std::size_t most_compared) {
    if (table.empty() && entries.size() < most_compared) {
      return add_entry(entries, key, value);
    }
    return insert(entries, table, key, value, seeded_hash(key));
  }

 private:
  ARGLINE_ALWAYS_INLINE static std::size_t find_compared(const Entries& entries,
                                                         std::string_view key) noexcept {
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
      if (same_bytes(entries[entry].first, key)) return entry;
    }
    return npos;
  }
  static std::size_t add_entry(Entries& entries, std::string_view key,
                               std::string_view value);
  static std::size_t find_hashed(const Entries& entries, const Table& table,
                                 std::string_view key, std::uint64_t hash) noexcept;
  static std::size_t insert(Entries& entries, Table& table, std::string_view key,
                            std::string_view value, std::uint64_t hash);
  static void grow(Entries& entries, Table& table);
};

// Stores into a map by entry index, so that a parse can keep the index of a
// key it stores under again and again. A parse stores one value per token
// and keys repeat a lot, so the few most recently used keys are found again
// without a search.
//
// A parse appends one short value per token. So that each append is a
// fixed 16-byte move rather than a call, append_short() keeps every string
// it writes longer than its value, by at least 16 bytes; finish() cuts them
// to their values and must come before anything reads the map.
//
// Example:
//   ValueStore store(values);
//   const std::size_t entry = store.entry_of("__text");
//   store.append(entry, "a");
//   store.append(entry, "b");  // __text = "a b"
class ValueStore {
 public:
  explicit ValueStore(ParsedValues& values,
                      std::size_t most_keys_compared = kMostKeysCompared) noexcept
      : entries_(values.entries_),
        sources_(values.sources_),
        table_(values.table_),
        rooms_(values.rooms_),
        most_compared_(most_keys_compared),
        saw_every_key_(values.entries_.empty()) {}

  // The entry of `key`, inserted with an empty value first if there is none.
  ARGLINE_ALWAYS_INLINE std::size_t entry_of(std::string_view key) {
    std::size_t& recent = recent_[recent_slot(key)];
    if (recent != 0 && same_bytes(entries_[recent - 1].first, key)) return recent - 1;
    return find_or_add(key, {}, recent).entry;
  }

  // append_short(entry_of(key), value, readable), and the entry; a new key's
  // entry is made holding the value.
  ARGLINE_ALWAYS_INLINE std::size_t store(std::string_view key, std::string_view value,
                                          bool readable) {
    std::size_t& recent = recent_[recent_slot(key)];
    std::size_t entry = recent - 1;
    if (recent == 0 || !same_bytes(entries_[entry].first, key)) {
      const KeyTable::Found found = find_or_add(key, value, recent);
      if (found.added) {
        note_source(found.entry, key, value);
        return found.entry;
      }
      entry = found.entry;
    }
    append_short(entry, value, readable);
    return entry;
  }

  // Joins `value` to the entry's value under the rule of assign_value.
  void append(std::size_t entry, std::string_view value) {
    forget_value_source(entry);
    if (entry < lengths_.size()) {
      append_short(entry, value, false);
      return;
    }
    std::string& stored = entries_[entry].second;
    if (!stored.empty()) stored.push_back(' ');
    stored.append(value);
  }

  static constexpr std::size_t kMove = 16;

  // append() with a value that, when it is at most kMove bytes long, has
  // kMove readable bytes from its start if `readable`.
  ARGLINE_ALWAYS_INLINE void append_short(std::size_t entry, std::string_view value, bool readable) {
    forget_value_source(entry);
    if (entry >= lengths_.size()) track_up_to(entry);
    std::size_t& length = lengths_.at(entry);
    std::string& stored = entries_[entry].second;
    const std::size_t joined = length + (length != 0 ? 1 : 0) + value.size();
    if (readable && value.size() <= kMove && joined + kMove <= stored.size()) {
      char* out = stored.data() + length;
      *out = ' ';  // kept only after a value; the slack has room for it
      out += length != 0 ? 1 : 0;
      std::memcpy(out, value.data(), kMove);
      length = joined;
      return;
    }
    append_with_room(stored, length, joined, value);
  }

  // Cuts every string append_short() wrote to its value.
  void finish() {
    for (std::size_t entry = 0; entry < lengths_.size(); ++entry) {
      entries_[entry].second.resize(lengths_.at(entry));
    }
    lengths_.clear();
  }

 private:
  // `recent` is the key's shortcut slot. While it is still empty, no key
  // stored through this store had the slot; if every key in the map came
  // through this store, the key has no entry yet and is added without a
  // search, as most keys of a short line are.
  KeyTable::Found find_or_add(std::string_view key, std::string_view value,
                              std::size_t& recent) {
    const KeyTable::Found found =
        recent == 0 && saw_every_key_
            ? KeyTable::Found{KeyTable::add(entries_, table_, key, value, most_compared_),
                              true}
            : KeyTable::find_or_add(entries_, table_, key, value, most_compared_);
    recent = found.entry + 1;
    return found;
  }

  // How far past a growing value its writable bytes may run.
  static constexpr std::size_t kMostFilledAhead = std::size_t{64} << 10;

  // Appends where append_short() cannot move 16 bytes. A string without
  // slack whose capacity has no room for it (a short value kept in place, a
  // value that just grew) takes the value as assign_value would, so that
  // short values allocate nothing; a string that has to grow anyway grows
  // with room for 16-byte moves after it.
  void append_with_room(std::string& stored, std::size_t& length, std::size_t joined,
                        std::string_view value) {
    if (stored.size() == length && joined + kMove > stored.capacity()) {
      if (length != 0) stored.push_back(' ');
      stored.append(value);
      length = joined;
      return;
    }
    if (joined + kMove > stored.size()) {
      // The capacity doubles, but the bytes made writable (zeroed, and so
      // their pages touched) run at most kMostFilledAhead past the value:
      // a long value's last doubling would otherwise zero as many bytes
      // again, most of which it never uses.
      const std::size_t room =
          std::max(joined + kMove, std::min(2 * stored.size(), joined + kMostFilledAhead));
      if (room > stored.capacity()) grow(stored, std::max(room, 2 * stored.capacity()));
      stored.resize(room);
    }
    char* out = stored.data() + length;
    if (length != 0) *out++ = ' ';
    std::memcpy(out, value.data(), value.size());
    length = joined;
  }

  // Gives `stored` a capacity of at least `wanted`, its bytes kept: a long
  // value moves into the smallest kept room that holds it, and the room it
  // leaves is kept in that one's place when it is long enough.
  void grow(std::string& stored, std::size_t wanted) {
    if (wanted >= ParsedValues::kLeastKeptRoomBytes) {
      std::string* best = nullptr;
      for (std::string& room : rooms_) {
        if (room.capacity() >= wanted && (best == nullptr || room.capacity() < best->capacity())) {
          best = &room;
        }
      }
      if (best != nullptr) {
        best->assign(stored);
        stored.swap(*best);
        if (best->capacity() < ParsedValues::kLeastKeptRoomBytes) {
          std::swap(*best, rooms_.back());
          rooms_.pop_back();
        }
        return;
      }
    }
    stored.reserve(wanted);
  }

  // A new entry holds its first value: both came from where they point.
  ARGLINE_ALWAYS_INLINE void note_source(std::size_t entry, std::string_view key,
                                         std::string_view value) {
    if (entry == sources_.size()) {
      if (sources_.empty()) sources_.reserve(KeyTable::kFirstEntries);
      sources_.push_back({key.data(), value.data()});
      return;
    }
    if (entry > sources_.size()) sources_.resize(entry + 1);
    sources_[entry] = {key.data(), value.data()};
  }

  // A value joined to another no longer stands anywhere as it is.
  ARGLINE_ALWAYS_INLINE void forget_value_source(std::size_t entry) noexcept {
    if (entry < sources_.size()) sources_[entry].value = nullptr;
  }

  // Starts keeping the length of every entry's value up to `entry`.
  ARGLINE_ALWAYS_INLINE void track_up_to(std::size_t entry) {
    for (std::size_t next = lengths_.size(); next <= entry; ++next) {
      lengths_.push_back(entries_[next].second.size());
    }
  }

  // Not a hash: a cheap pick of a shortcut slot, verified by a full compare.
  ARGLINE_ALWAYS_INLINE static std::size_t recent_slot(std::string_view key) noexcept {
    std::uint64_t digest = key.size();
    if (!key.empty()) {
      digest = digest << 16 |
               std::uint64_t{static_cast<unsigned char>(key.front())} << 8 |
               static_cast<unsigned char>(key.back());
    }
    return static_cast<std::size_t>((digest * 0x9E3779B97F4A7C15ULL) >> 60);
  }

  // A list of lengths whose first few need no allocation: a short line has
  // a handful of keys.
  class Lengths {
   public:
    std::size_t size() const noexcept { return size_; }
    std::size_t& at(std::size_t i) noexcept {
      return i < kInPlace ? in_place_[i] : spilled_[i - kInPlace];
    }
    ARGLINE_ALWAYS_INLINE void push_back(std::size_t length) {
      if (size_ < kInPlace) {
        in_place_[size_] = length;
      } else {
        spilled_.push_back(length);
      }
      ++size_;
    }
    void clear() noexcept {
      size_ = 0;
      spilled_.clear();
    }

   private:
    static constexpr std::size_t kInPlace = 16;
    std::array<std::size_t, kInPlace> in_place_;
    std::vector<std::size_t> spilled_;
    std::size_t size_ = 0;
  };

  std::vector<ParsedValues::Entry>& entries_;
  std::vector<ParsedValues::Source>& sources_;
  std::vector<std::uint64_t>& table_;
  std::vector<std::string>& rooms_;
  std::size_t most_compared_;
  // Whether the map was empty when the store began, so that every key in it
  // has set its shortcut slot.
  bool saw_every_key_;
  // Entry index + 1 of a recently used key, by recent_slot(). Only a
  // shortcut: a miss falls back to the search.
  std::array<std::size_t, 16> recent_{};
  // The value's length of each entry that append_short() wrote, and of
  // those before it.
  Lengths lengths_;
};

}  // namespace argline::detail
