// The configurations one environment has compiled lately, found again by
// the exact packed form the reader sends. A parse whose configuration is
// one of them skips unpacking and compiling; results are the same either
// way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "argline/compiled_config.hpp"
#include "encoded_result.hpp"

namespace argline::boundary {

// A compiled configuration and the key names of its result.
struct CachedConfig {
  CachedConfig(CompiledConfig compiled_config, bool plain_texts, bool latin1_texts)
      : compiled(std::move(compiled_config)),
        names(compiled.config()),
        plain(plain_texts),
        latin1(latin1_texts) {}
  // `names` views the texts of `compiled`, which must stay where they are.
  CachedConfig(const CachedConfig&) = delete;
  CachedConfig& operator=(const CachedConfig&) = delete;

  CompiledConfig compiled;
  KeyNames names;
  // Every text of the configuration is ASCII without U+0000.
  bool plain;
  // Every character of the configuration's texts is below U+0100.
  bool latin1;
  // What the cache finds it by again without its packed form
  // (ConfigCache::find_by_id); 0 for one it does not keep.
  std::uint32_t id = 0;

  // How a result of a parse of `text` under it is written. `seen`, when
  // known, is every UTF-16 unit of the text ORed together, which spares a
  // look at every byte.
  PieceForm form_for(std::string_view text, std::optional<char16_t> seen = {}) const noexcept {
    const bool ascii = !seen.has_value() || *seen < 0x80;
    if (plain && ascii && is_plain(text)) return PieceForm::kPlain;
    if (latin1 && (seen.has_value() ? *seen < 0x100 : is_latin1(text))) return PieceForm::kLatin1;
    return PieceForm::kUtf8;
  }
};

// Bounded by memory: the configurations kept, their packed forms and what
// is compiled from them, take at most `budget` bytes together, the least
// recently used going first. One larger than the whole budget is compiled
// for its call and not kept. Not thread-safe: one per environment (or
// instance).
//
// Example:
//   ConfigCache cache;
//   const CachedConfig* config = cache.find_or_compile(packed, shape);
//   // nullptr only when packed and shape do not fit together
class ConfigCache {
 public:
  // Room for six configurations of thousands of texts (one of 5,000
  // prefixes, 100 KiB of text, takes about 1.2 MiB kept) or some 900 small
  // ones (about 9 KiB each, mostly the searches' fixed tables), and small
  // beside the memory a Node.js thread holds anyway.
  static constexpr std::size_t kBudgetBytes = std::size_t{8} << 20;

  explicit ConfigCache(std::size_t budget = kBudgetBytes) noexcept : budget_(budget) {}

  // The configuration of `packed` and `shape`. Valid until the next call.
  const CachedConfig* find_or_compile(std::string_view packed,
                                      std::span<const std::int32_t> shape);

  // The kept configuration whose `id` is `id`, or nullptr once it is no
  // longer kept. Ids are never given twice by one cache: a caller that keeps
  // one beside the packed form it came from can send the id alone. Valid
  // until the next call.
  const CachedConfig* find_by_id(std::uint32_t id);

  // The bytes the kept configurations take, at most the budget.
  std::size_t kept_bytes() const noexcept { return kept_bytes_; }
  std::size_t kept_count() const noexcept { return entries_.size(); }

 private:
  struct Entry {
    std::string packed;
    std::vector<std::int32_t> shape;
    std::unique_ptr<CachedConfig> config;
    std::size_t bytes;
  };
  // What an entry is found by: views of its own packed form and shape, or
  // of a call's.
  struct Key {
    std::string_view packed;
    std::span<const std::int32_t> shape;
    bool operator==(const Key& other) const noexcept;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };
  using Entries = std::list<Entry>;

  // Makes `entry` the most recently used.
  const CachedConfig* use(Entries::iterator entry);

  const std::size_t budget_;
  std::size_t kept_bytes_ = 0;
  // Most recently used first; a list, so that an entry moves to the front
  // and the index's views of it stay put.
  Entries entries_;
  // Every kept entry by its packed form and shape: a program with many
  // configurations in turn finds each without passing the others.
  std::unordered_map<Key, Entries::iterator, KeyHash> index_;
  // The same entries by id.
  std::unordered_map<std::uint32_t, Entries::iterator> by_id_;
  // The id the next kept entry gets. Once they run out (after 2^31 compiles)
  // entries get none, and are found by their packed forms only.
  std::uint32_t next_id_ = 1;
  // A configuration too large to keep, held for its call only.
  std::unique_ptr<CachedConfig> uncached_;
};

}  // namespace argline::boundary
