#include "config_cache.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "argline/compiled_config.hpp"

namespace argline::boundary {
namespace {

using namespace std::string_literals;

// The packed form of a configuration with only prefixes, all ASCII.
struct Packed {
  std::string bytes;
  std::vector<std::int32_t> shape;
};

Packed prefixes(const std::vector<std::string>& texts) {
  Packed packed{"", {0, 0, static_cast<std::int32_t>(texts.size())}};
  for (const std::string& text : texts) {
    packed.bytes += text + '\0';
    packed.shape.push_back(static_cast<std::int32_t>(text.size()));
  }
  packed.shape.insert(packed.shape.end(), {0, 0});
  packed.shape[0] = static_cast<std::int32_t>(packed.shape.size());
  return packed;
}

TEST(ConfigCache, FindsAConfigurationAgainByItsBytesAndShape) {
  ConfigCache cache;
  const Packed dash = prefixes({"-"});
  const CachedConfig* first = cache.find_or_compile(dash.bytes, dash.shape);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->compiled.config().prefixes, (std::vector<std::string>{"-"}));
  EXPECT_EQ(cache.find_or_compile(dash.bytes, dash.shape), first);

  // The same bytes in another list are another configuration.
  const std::vector<std::int32_t> as_option = {6, 1, 1, 0, 0, 0};
  const CachedConfig* option = cache.find_or_compile(dash.bytes, as_option);
  ASSERT_NE(option, nullptr);
  EXPECT_NE(option, first);
  ASSERT_EQ(option->compiled.config().options.size(), 1u);
  EXPECT_TRUE(option->compiled.config().prefixes.empty());
  EXPECT_EQ(cache.find_or_compile(dash.bytes, dash.shape), first);
}

TEST(ConfigCache, KeepsTheMostRecentlyUsed) {
  ConfigCache cache;
  std::vector<Packed> packs;
  for (std::size_t i = 0; i <= ConfigCache::kMostConfigs; ++i) {
    packs.push_back(prefixes({std::string(i + 1, '-')}));
  }
  const CachedConfig* kept = cache.find_or_compile(packs[0].bytes, packs[0].shape);
  for (std::size_t i = 1; i < packs.size(); ++i) {
    cache.find_or_compile(packs[i].bytes, packs[i].shape);
    // Used again each time, so it is never the one to go.
    EXPECT_EQ(cache.find_or_compile(packs[0].bytes, packs[0].shape), kept);
  }
  // Every configuration, kept or compiled anew, is its own.
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const CachedConfig* config = cache.find_or_compile(packs[i].bytes, packs[i].shape);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->compiled.config().prefixes.front(), std::string(i + 1, '-'));
  }
}

TEST(ConfigCache, ALargeConfigurationServesItsCallAndAMalformedOneNone) {
  ConfigCache cache;
  const Packed large = prefixes({std::string(ConfigCache::kMostPackedBytes, 'x')});
  const CachedConfig* config = cache.find_or_compile(large.bytes, large.shape);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->compiled.config().prefixes.front().size(), ConfigCache::kMostPackedBytes);
  const std::vector<std::int32_t> broken = {6, 0, 1, 9, 0, 0};
  EXPECT_EQ(cache.find_or_compile("ab\0"s, broken), nullptr);
}

}  // namespace
}  // namespace argline::boundary
