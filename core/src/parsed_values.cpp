/*
 * Keeps the parsed entries in insertion order, with a hash index beside them that leads from a key
 * to its entry's position. The index is an open-addressing table with linear probing; a slot
 * stores the position plus one, so that 0 marks a free slot. Entries and index must change
 * together, which is why moves and release() empty both.
 */
#include "argline/parsed_values.hpp"

#include "value_store.hpp"

namespace argline {

ParsedValues::ParsedValues() noexcept = default;
ParsedValues::~ParsedValues() = default;

ParsedValues::ParsedValues(const ParsedValues& other)
    : entries_(other.entries_),
      index_(other.index_ ? std::make_unique<detail::KeyIndex>(*other.index_) : nullptr) {}

ParsedValues& ParsedValues::operator=(const ParsedValues& other) {
  // The copy is complete before anything is assigned, so a failed allocation leaves this object as
  // it was.
  if (this != &other) *this = ParsedValues(other);
  return *this;
}

ParsedValues::ParsedValues(ParsedValues&& other) noexcept
    : entries_(std::move(other.entries_)), index_(std::move(other.index_)) {
  // A moved-from vector has no guaranteed content; clearing it matches the index, which is now
  // null.
  other.entries_.clear();
}

ParsedValues& ParsedValues::operator=(ParsedValues&& other) noexcept {
  if (this != &other) {
    entries_ = std::move(other.entries_);
    index_ = std::move(other.index_);
    other.entries_.clear();
  }
  return *this;
}

ParsedValues::const_iterator ParsedValues::find(std::string_view key) const noexcept {
  if (!index_) return end();
  const std::size_t entry = index_->find(entries_, key, seeded_hash(key));
  return entry == detail::KeyIndex::npos ? end()
                                         : begin() + static_cast<std::ptrdiff_t>(entry);
}

std::vector<ParsedValues::Entry> ParsedValues::release() && noexcept {
  std::vector<Entry> entries = std::move(entries_);
  entries_.clear();
  index_.reset();
  return entries;
}

void assign_value(ParsedValues& values, std::string_view key, std::string_view value) {
  detail::ValueStore store(values);
  store.append(store.entry_of(key), value);
}

namespace detail {

std::size_t KeyIndex::find(const Entries& entries, std::string_view key,
                           std::uint64_t hash) const noexcept {
  if (slots.empty()) return npos;
  const std::size_t mask = slots.size() - 1;
  // The table size is a power of two, so the mask wraps the probe: with 16 slots, hash 35 starts
  // at slot 3, and slot 15 is followed by 0. At least half the slots are free, so the loop ends.
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots[at];
    if (slot.entry == 0) return npos;
    if (slot.hash == hash && same_bytes(entries[slot.entry - 1].first, key)) {
      return slot.entry - 1;
    }
  }
}

// The key must not be present yet: no duplicate is looked for.
std::size_t KeyIndex::insert(Entries& entries, std::string_view key, std::uint64_t hash) {
  // Keeps the table at most half full: with 16 slots the eighth key still fits (16 > 16 is false),
  // and the ninth doubles the table to 32.
  if ((entries.size() + 1) * 2 > slots.size()) grow(entries);
  const std::size_t entry = entries.size();
  entries.emplace_back(std::string(key), std::string());
  const std::size_t mask = slots.size() - 1;
  std::size_t at = hash & mask;
  while (slots[at].entry != 0) at = (at + 1) & mask;
  slots[at] = {hash, entry + 1};
  return entry;
}

void KeyIndex::grow(Entries& entries) {
  constexpr std::size_t kFirstSize = 16;
  std::vector<Slot> grown(slots.empty() ? kFirstSize : slots.size() * 2, Slot{0, 0});
  const std::size_t mask = grown.size() - 1;
  for (const Slot& slot : slots) {
    if (slot.entry == 0) continue;
    // The stored hash gives the new place without hashing the key again.
    std::size_t at = slot.hash & mask;
    while (grown[at].entry != 0) at = (at + 1) & mask;
    grown[at] = slot;
  }
  slots = std::move(grown);
  // Half the slots is the most entries this table takes, so the entries need no reallocation
  // before the next growth.
  entries.reserve(slots.size() / 2);
}

}  // namespace detail
}  // namespace argline
