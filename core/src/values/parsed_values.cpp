/*
 * Keeps entries in a vector in the order they were added, and finds keys in larger maps through an
 * open-addressing hash table beside it. The table refers to entries by index, so it stays right
 * when the entries move to new memory or are copied along with it. Whatever empties the entries
 * must therefore empty the table too.
 */
#include "argline/parsed_values.hpp"

#include <tuple>
#include <utility>

#include "values/value_store.hpp"

namespace argline {

ParsedValues::ParsedValues() noexcept = default;
ParsedValues::~ParsedValues() = default;

// A copy holds the entries alone: rooms are where their map grows values,
// and copying them would copy megabytes of nothing.
ParsedValues::ParsedValues(const ParsedValues& other)
    : entries_(other.entries_), sources_(other.sources_), table_(other.table_) {}

ParsedValues& ParsedValues::operator=(const ParsedValues& other) {
  if (this != &other) {
    entries_ = other.entries_;
    sources_ = other.sources_;
    table_ = other.table_;
  }
  return *this;
}

ParsedValues::ParsedValues(ParsedValues&& other) noexcept
    : entries_(std::move(other.entries_)),
      sources_(std::move(other.sources_)),
      table_(std::move(other.table_)),
      rooms_(std::move(other.rooms_)) {
  other.entries_.clear();
  other.sources_.clear();
  other.table_.clear();
  other.rooms_.clear();
}

ParsedValues& ParsedValues::operator=(ParsedValues&& other) noexcept {
  if (this != &other) {
    entries_ = std::move(other.entries_);
    sources_ = std::move(other.sources_);
    table_ = std::move(other.table_);
    rooms_ = std::move(other.rooms_);
    other.entries_.clear();
    other.sources_.clear();
    other.table_.clear();
    other.rooms_.clear();
  }
  return *this;
}

ParsedValues::const_iterator ParsedValues::find(std::string_view key) const noexcept {
  const std::size_t entry = detail::KeyTable::find(entries_, table_, key);
  return entry == detail::KeyTable::npos ? end()
                                         : begin() + static_cast<std::ptrdiff_t>(entry);
}

// The sources and the table go too, since they describe entries that have left; the kept rooms
// stay with the map.
std::vector<ParsedValues::Entry> ParsedValues::release() && noexcept {
  std::vector<Entry> entries = std::move(entries_);
  entries_.clear();
  sources_.clear();
  table_.clear();
  return entries;
}

void ParsedValues::clear() noexcept {
  entries_.clear();
  sources_.clear();
  // Only a map of many keys has a table; its room is not worth keeping.
  std::vector<std::uint64_t>().swap(table_);
}

// Takes the vectors over for their capacity: clear() drops whatever elements they bring.
void ParsedValues::reuse(std::vector<Entry>&& entries, std::vector<Source>&& sources) noexcept {
  entries_ = std::move(entries);
  sources_ = std::move(sources);
  clear();
}

void ParsedValues::keep_room(std::string&& room) {
  // Taken before the checks, so a refused room is freed on return.
  std::string taken(std::move(room));
  if (taken.capacity() < kLeastKeptRoomBytes) return;
  if (kept_room_bytes() + taken.capacity() > kMostKeptRoomBytes) return;
  rooms_.push_back(std::move(taken));
}

std::size_t ParsedValues::kept_room_bytes() const noexcept {
  std::size_t bytes = 0;
  for (const std::string& room : rooms_) bytes += room.capacity();
  return bytes;
}

void assign_value(ParsedValues& values, std::string_view key, std::string_view value) {
  detail::ValueStore store(values);
  store.append(store.entry_of(key), value);
}

namespace detail {

// Leaves the table alone, so it suits a map without one: beside a table, find_hashed() would miss
// the new entry.
std::size_t KeyTable::add_entry(Entries& entries, std::string_view key,
                                std::string_view value) {
  if (entries.empty()) entries.reserve(kFirstEntries);
  entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                       std::forward_as_tuple(value));
  return entries.size() - 1;
}

// Probes linearly from the slot that the hash's low bits pick. A search for a missing key ends
// only at a free slot, which insert() ensures by keeping at least half of them free.
std::size_t KeyTable::find_hashed(const Entries& entries, const Table& table,
                                  std::string_view key, std::uint64_t hash) noexcept {
  if (table.empty()) return npos;
  const std::size_t mask = table.size() / 2 - 1;
  for (auto at = static_cast<std::size_t>(hash & mask);; at = (at + 1) & mask) {
    // An index plus one, so 0 marks a free slot even where a stored hash is 0.
    const auto entry = static_cast<std::size_t>(table[2 * at + 1]);
    if (entry == 0) return npos;
    if (table[2 * at] == hash && same_bytes(entries[entry - 1].first, key)) return entry - 1;
  }
}

// Does not look for the key first: the caller must know it is absent, or the map gets a second
// entry for it.
std::size_t KeyTable::insert(Entries& entries, Table& table, std::string_view key,
                             std::string_view value, std::uint64_t hash) {
  // A slot is two words, so this keeps the table at most half full: with 256 words, or 128 slots,
  // the 65th entry makes it grow.
  if ((entries.size() + 1) * 4 > table.size()) grow(entries, table);
  const std::size_t entry = entries.size();
  entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                       std::forward_as_tuple(value));
  const std::size_t mask = table.size() / 2 - 1;
  auto at = static_cast<std::size_t>(hash & mask);
  while (table[2 * at + 1] != 0) at = (at + 1) & mask;
  table[2 * at] = hash;
  table[2 * at + 1] = entry + 1;
  return entry;
}

// Also builds the first table, for the entries the map held without one:
// their hashes are drawn here, once.
void KeyTable::grow(Entries& entries, Table& table) {
  // Stays a power of two, as the mask needs. With 32 entries and no table yet, 33 * 2 = 66 takes
  // 16 up to 128.
  std::size_t slots = table.empty() ? 16 : table.size();  // doubles
  while ((entries.size() + 1) * 2 > slots) slots *= 2;
  Table grown(2 * slots, 0);
  const std::size_t mask = slots - 1;
  auto place = [&grown, mask](std::uint64_t hash, std::uint64_t entry_plus_one) {
    auto at = static_cast<std::size_t>(hash & mask);
    while (grown[2 * at + 1] != 0) at = (at + 1) & mask;
    grown[2 * at] = hash;
    grown[2 * at + 1] = entry_plus_one;
  };
  if (table.empty()) {
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
      place(seeded_hash(entries[entry].first), entry + 1);
    }
  }
  // The stored hashes serve again, so no key is read; the wider mask may give each a new slot.
  for (std::size_t old = 0; old < table.size(); old += 2) {
    if (table[old + 1] != 0) place(table[old], table[old + 1]);
  }
  table = std::move(grown);
  // Room for as many entries as the table takes before it grows again.
  entries.reserve(slots / 2);
}

}  // namespace detail
}  // namespace argline
