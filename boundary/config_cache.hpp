// The configurations one environment has compiled lately, found again by
// the exact packed form the reader sends. A parse whose configuration is
// one of them skips unpacking and compiling; results are the same either
// way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "argline/compiled_config.hpp"
#include "encoded_result.hpp"

namespace argline::boundary {

// A compiled configuration and the key names of its result.
struct CachedConfig {
  explicit CachedConfig(CompiledConfig compiled_config, bool plain_texts)
      : compiled(std::move(compiled_config)), names(compiled.config()), plain(plain_texts) {}
  // `names` views the texts of `compiled`, which must stay where they are.
  CachedConfig(const CachedConfig&) = delete;
  CachedConfig& operator=(const CachedConfig&) = delete;

  CompiledConfig compiled;
  KeyNames names;
  // Every text of the configuration is ASCII without U+0000.
  bool plain;
};

// Bounded by count and by size: at most kMostConfigs configurations, each of
// at most kMostPackedBytes bytes of text; a larger one is compiled for its
// call and not kept. Not thread-safe: one per environment (or instance).
//
// Example:
//   ConfigCache cache;
//   const CachedConfig* config = cache.find_or_compile(packed, shape);
//   // nullptr only when packed and shape do not fit together
class ConfigCache {
 public:
  static constexpr std::size_t kMostConfigs = 16;
  static constexpr std::size_t kMostPackedBytes = 64 * 1024;

  // The configuration of `packed` and `shape`. Valid until the next call.
  const CachedConfig* find_or_compile(std::string_view packed,
                                      std::span<const std::int32_t> shape);

 private:
  struct Entry {
    std::string packed;
    std::vector<std::int32_t> shape;
    std::unique_ptr<CachedConfig> config;
  };

  // Most recently used first.
  std::vector<Entry> entries_;
  // A configuration too large to keep, held for its call only.
  std::unique_ptr<CachedConfig> uncached_;
};

}  // namespace argline::boundary
