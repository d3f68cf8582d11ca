#include "argline/parsed_values.hpp"

#include "bytes.hpp"

namespace argline {

ParsedValues::const_iterator ParsedValues::find(std::string_view key) const noexcept {
  const std::size_t index = find_index(key, seeded_hash(key));
  return index == kNoEntry ? end() : begin() + static_cast<std::ptrdiff_t>(index);
}

std::string& ParsedValues::value_of_hashed(std::string_view key, std::size_t& recent) {
  const std::uint64_t hash = seeded_hash(key);
  std::size_t index = find_index(key, hash);
  if (index == kNoEntry) index = insert(key, hash);
  recent = index + 1;
  return entries_[index].second;
}

std::vector<ParsedValues::Entry> ParsedValues::release() && noexcept {
  slots_.clear();
  recent_.fill(0);
  return std::move(entries_);
}

std::size_t ParsedValues::find_index(std::string_view key,
                                     std::uint64_t hash) const noexcept {
  if (slots_.empty()) return kNoEntry;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == 0) return kNoEntry;
    if (slot.hash == hash && detail::same_bytes(entries_[slot.entry - 1].first, key)) {
      return slot.entry - 1;
    }
  }
}

std::size_t ParsedValues::insert(std::string_view key, std::uint64_t hash) {
  if ((entries_.size() + 1) * 2 > slots_.size()) grow_slots();
  const std::size_t index = entries_.size();
  entries_.emplace_back(std::string(key), std::string());
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].entry != 0) at = (at + 1) & mask;
  slots_[at] = {hash, index + 1};
  return index;
}

void ParsedValues::grow_slots() {
  constexpr std::size_t kFirstSize = 16;
  std::vector<Slot> slots(slots_.empty() ? kFirstSize : slots_.size() * 2, Slot{0, 0});
  const std::size_t mask = slots.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.entry == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots[at].entry != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
  slots_ = std::move(slots);
  entries_.reserve(slots_.size() / 2);
}

}  // namespace argline
