#include "config_cache.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "packed_input.hpp"

namespace argline::boundary {
namespace {

bool all_plain(const ParserConfig& config) {
  const auto plain = [](const std::string& text) { return is_plain(text); };
  return std::all_of(config.options.begin(), config.options.end(),
                     [&](const OptionConfig& option) { return plain(option.name); }) &&
         std::all_of(config.prefixes.begin(), config.prefixes.end(), plain) &&
         std::all_of(config.separators.begin(), config.separators.end(), plain) &&
         std::all_of(config.quotes.begin(), config.quotes.end(),
                     [&](const std::vector<std::string>& entry) {
                       return std::all_of(entry.begin(), entry.end(), plain);
                     });
}

bool same_shape(const std::vector<std::int32_t>& kept, std::span<const std::int32_t> shape) {
  return kept.size() == shape.size() &&
         std::equal(kept.begin(), kept.end(), shape.begin());
}

}  // namespace

const CachedConfig* ConfigCache::find_or_compile(std::string_view packed,
                                                 std::span<const std::int32_t> shape) {
  // Compared rather than hashed: a hash reads every byte of the packed
  // form, while most entries differ from it in size, and a hit is most often
  // among the first few.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (entry.packed != packed || !same_shape(entry.shape, shape)) continue;
    // Keep the most recently used first, so the least recently used is the
    // one to go.
    if (i > 0) std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i),
                           entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return entries_.front().config.get();
  }

  auto config = unpack_config(packed, shape);
  if (!config) return nullptr;
  const bool plain = all_plain(*config);
  auto compiled = std::make_unique<CachedConfig>(compile(std::move(*config)), plain);
  const std::size_t bytes = sizeof(Entry) + sizeof(CachedConfig) + packed.size() +
                            shape.size() * sizeof(std::int32_t) +
                            compiled->compiled.footprint() + compiled->names.footprint();
  uncached_.reset();
  if (bytes > budget_) {
    uncached_ = std::move(compiled);
    return uncached_.get();
  }
  while (kept_bytes_ + bytes > budget_) {
    kept_bytes_ -= entries_.back().bytes;
    entries_.pop_back();
  }
  entries_.insert(entries_.begin(), Entry{std::string(packed), {shape.begin(), shape.end()},
                                          std::move(compiled), bytes});
  kept_bytes_ += bytes;
  return entries_.front().config.get();
}

}  // namespace argline::boundary
