#include "config_cache.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "packed_input.hpp"

namespace argline::boundary {
namespace {

// Whether `test` holds for every text of `config`.
template <typename Test>
bool all_texts(const ParserConfig& config, Test&& test) {
  const auto holds = [&](const std::string& text) { return test(text); };
  return std::all_of(config.options.begin(), config.options.end(),
                     [&](const OptionConfig& option) { return holds(option.name); }) &&
         std::all_of(config.prefixes.begin(), config.prefixes.end(), holds) &&
         std::all_of(config.separators.begin(), config.separators.end(), holds) &&
         std::all_of(config.quotes.begin(), config.quotes.end(),
                     [&](const std::vector<std::string>& entry) {
                       return std::all_of(entry.begin(), entry.end(), holds);
                     });
}

}  // namespace

bool ConfigCache::Key::operator==(const Key& other) const noexcept {
  return packed == other.packed &&
         std::equal(shape.begin(), shape.end(), other.shape.begin(), other.shape.end());
}

// Hashes the sizes and both ends of the packed form and the shape only: a
// configuration of thousands of texts is then not read whole for its hash
// as well as for the comparison that confirms a hit. Configurations that
// differ only in their middles share a hash and are told apart by that
// comparison.
std::size_t ConfigCache::KeyHash::operator()(const Key& key) const noexcept {
  constexpr std::size_t kEndBytes = 64;
  constexpr std::size_t kEndWords = 16;
  const std::string_view packed = key.packed;
  std::size_t hash = std::hash<std::string_view>{}(packed.substr(0, kEndBytes));
  if (packed.size() > kEndBytes) {
    hash = hash * 31 + std::hash<std::string_view>{}(packed.substr(packed.size() - kEndBytes));
  }
  hash = hash * 31 + packed.size();
  const std::span<const std::int32_t> shape = key.shape;
  hash = hash * 31 + shape.size();
  const std::size_t ends = std::min(shape.size(), kEndWords);
  for (std::size_t i = 0; i < ends; ++i) {
    hash = hash * 31 + static_cast<std::uint32_t>(shape[i]);
    hash = hash * 31 + static_cast<std::uint32_t>(shape[shape.size() - 1 - i]);
  }
  return hash;
}

// The most recently used go first, so the least recently used is the one
// to go.
const CachedConfig* ConfigCache::use(Entries::iterator entry) {
  entries_.splice(entries_.begin(), entries_, entry);
  return entries_.front().config.get();
}

const CachedConfig* ConfigCache::find_by_id(std::uint32_t id) {
  const auto found = by_id_.find(id);
  return found == by_id_.end() ? nullptr : use(found->second);
}

const CachedConfig* ConfigCache::find_or_compile(std::string_view packed,
                                                 std::span<const std::int32_t> shape) {
  if (const auto found = index_.find(Key{packed, shape}); found != index_.end()) {
    return use(found->second);
  }

  auto config = unpack_config(packed, shape);
  if (!config) return nullptr;
  const bool plain = all_texts(*config, is_plain);
  const bool latin1 = all_texts(*config, is_latin1);
  auto compiled = std::make_unique<CachedConfig>(compile(std::move(*config)), plain, latin1);
  // The entry's own bytes, and about what its list node and its two index
  // nodes take.
  constexpr std::size_t kNodeBytes = 96;
  const std::size_t bytes = sizeof(Entry) + kNodeBytes + sizeof(CachedConfig) + packed.size() +
                            shape.size() * sizeof(std::int32_t) +
                            compiled->compiled.footprint() + compiled->names.footprint();
  uncached_.reset();
  if (bytes > budget_) {
    uncached_ = std::move(compiled);
    return uncached_.get();
  }
  while (kept_bytes_ + bytes > budget_) {
    const Entry& oldest = entries_.back();
    index_.erase(Key{oldest.packed, oldest.shape});
    by_id_.erase(oldest.config->id);
    kept_bytes_ -= oldest.bytes;
    entries_.pop_back();
  }
  entries_.push_front(Entry{std::string(packed), {shape.begin(), shape.end()},
                            std::move(compiled), bytes});
  Entry& kept = entries_.front();
  index_.emplace(Key{kept.packed, kept.shape}, entries_.begin());
  constexpr std::uint32_t kLastId = std::uint32_t{1} << 31;
  if (next_id_ <= kLastId) {
    kept.config->id = next_id_++;
    by_id_.emplace(kept.config->id, entries_.begin());
  }
  kept_bytes_ += bytes;
  return kept.config.get();
}

}  // namespace argline::boundary
