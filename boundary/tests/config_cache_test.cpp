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

  // Long ones that differ only in their middles share a hash, not a
  // configuration.
  std::vector<std::string> texts(200, "--long-prefix");
  const Packed one = prefixes(texts);
  texts[100] = "--long-prefiy";
  const Packed other = prefixes(texts);
  const CachedConfig* one_config = cache.find_or_compile(one.bytes, one.shape);
  const CachedConfig* other_config = cache.find_or_compile(other.bytes, other.shape);
  ASSERT_NE(other_config, nullptr);
  EXPECT_NE(other_config, one_config);
  EXPECT_EQ(other_config->compiled.config().prefixes[100], "--long-prefiy");
  EXPECT_EQ(cache.find_or_compile(one.bytes, one.shape), one_config);
}

TEST(ConfigCache, FindsEachOfManyInTurnAndEveryOneEvictedIsCompiledAgain) {
  std::vector<Packed> packs;
  for (int i = 0; i < 300; ++i) packs.push_back(prefixes({"-" + std::to_string(i)}));
  ConfigCache cache;
  std::vector<const CachedConfig*> first;
  for (const Packed& pack : packs) first.push_back(cache.find_or_compile(pack.bytes, pack.shape));
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < packs.size(); ++i) {
      ASSERT_EQ(cache.find_or_compile(packs[i].bytes, packs[i].shape), first[i]) << i;
    }
  }
  EXPECT_EQ(cache.kept_count(), packs.size());
  // With room for a few only, each comes back as its own.
  ConfigCache small(3 * cache.kept_bytes() / packs.size());
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < packs.size(); i += 7) {
      const CachedConfig* config = small.find_or_compile(packs[i].bytes, packs[i].shape);
      ASSERT_NE(config, nullptr);
      ASSERT_EQ(config->compiled.config().prefixes.front(), "-" + std::to_string(i));
    }
    EXPECT_LE(small.kept_count(), 3u);
  }
}

// What keeping one configuration of prefixes charges the budget.
std::size_t kept_bytes_of(const Packed& packed) {
  ConfigCache cache;
  EXPECT_NE(cache.find_or_compile(packed.bytes, packed.shape), nullptr);
  return cache.kept_bytes();
}

TEST(ConfigCache, KeepsTheMostRecentlyUsedWithinItsBudget) {
  std::vector<Packed> packs;
  for (std::size_t i = 0; i < 40; ++i) packs.push_back(prefixes({std::string(i + 1, '-')}));
  // Room for about four of them.
  const std::size_t budget = 4 * kept_bytes_of(packs.back());
  ConfigCache cache(budget);
  const CachedConfig* kept = cache.find_or_compile(packs[0].bytes, packs[0].shape);
  for (std::size_t i = 1; i < packs.size(); ++i) {
    cache.find_or_compile(packs[i].bytes, packs[i].shape);
    EXPECT_LE(cache.kept_bytes(), budget) << "after " << i;
    // Used again each time, so it is never the one to go.
    EXPECT_EQ(cache.find_or_compile(packs[0].bytes, packs[0].shape), kept);
  }
  EXPECT_GE(cache.kept_count(), 2u);
  EXPECT_LE(cache.kept_count(), 5u);
  // Every configuration, kept or compiled anew, is its own.
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const CachedConfig* config = cache.find_or_compile(packs[i].bytes, packs[i].shape);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->compiled.config().prefixes.front(), std::string(i + 1, '-'));
    EXPECT_LE(cache.kept_bytes(), budget);
  }
}

// The charge is what keeping costs: a configuration's texts, twice (packed
// and unpacked), and its searches, which grow with the texts too.
TEST(ConfigCache, ChargesTheTextsAndWhatIsCompiledFromThem) {
  struct Case {
    std::string name;
    Packed packed;
    std::size_t text_bytes;
  };
  std::vector<std::string> many;
  std::size_t many_bytes = 0;
  for (int i = 0; i < 5000; ++i) {
    many.push_back("--prefix-number-" + std::to_string(i) + "-");
    many_bytes += many.back().size();
  }
  const std::vector<Case> cases = {
      {"one long text", prefixes({std::string(100 * 1024, 'x')}), 100 * 1024},
      {"5,000 texts", prefixes(many), many_bytes},
  };
  for (const Case& c : cases) {
    const std::size_t charged = kept_bytes_of(c.packed);
    EXPECT_GE(charged, 2 * c.text_bytes) << c.name;
    EXPECT_LE(charged, ConfigCache::kBudgetBytes / 4) << c.name;
  }
}

TEST(ConfigCache, FindsAKeptConfigurationByItsIdUntilItIsEvicted) {
  std::vector<Packed> packs;
  for (std::size_t i = 0; i < 12; ++i) packs.push_back(prefixes({std::string(i + 1, '+')}));
  // Room for about four of them.
  ConfigCache cache(4 * kept_bytes_of(packs.back()));
  std::vector<std::uint32_t> ids;
  for (const Packed& pack : packs) {
    const CachedConfig* config = cache.find_or_compile(pack.bytes, pack.shape);
    ASSERT_NE(config, nullptr);
    EXPECT_NE(config->id, 0u);
    // The newest is kept, and found by its id as by its packed form.
    EXPECT_EQ(cache.find_by_id(config->id), config);
    ids.push_back(config->id);
  }
  // Each id names one configuration, and an evicted one's id names none,
  // even once its packed form is compiled again.
  EXPECT_EQ(cache.find_by_id(ids[0]), nullptr);
  EXPECT_EQ(cache.find_by_id(0), nullptr);
  const CachedConfig* again = cache.find_or_compile(packs[0].bytes, packs[0].shape);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->id, ids[0]);
  EXPECT_EQ(cache.find_by_id(ids[0]), nullptr);
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const CachedConfig* found = cache.find_by_id(ids[i]);
    if (found != nullptr) {
      EXPECT_EQ(found->compiled.config().prefixes.front(), std::string(i + 1, '+'));
    }
  }
  // Found by id, it is used: the one to go is another.
  const std::uint32_t newest = again->id;
  ASSERT_EQ(cache.find_by_id(newest), again);
  for (std::size_t i = 1; i < 8; ++i) {
    cache.find_or_compile(packs[i].bytes, packs[i].shape);
    ASSERT_NE(cache.find_by_id(newest), nullptr) << i;
  }
}

TEST(ConfigCache, OneLargerThanItsBudgetServesItsCallAndAMalformedOneNone) {
  const Packed small = prefixes({"-"});
  const Packed large = prefixes({std::string(64 * 1024, 'x')});
  ConfigCache cache(kept_bytes_of(large) - 1);
  ASSERT_NE(cache.find_or_compile(small.bytes, small.shape), nullptr);
  const CachedConfig* config = cache.find_or_compile(large.bytes, large.shape);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->compiled.config().prefixes.front().size(), 64u * 1024);
  EXPECT_EQ(config->id, 0u);
  // Not kept, and it took nothing kept away.
  EXPECT_EQ(cache.kept_count(), 1u);
  EXPECT_LT(cache.kept_bytes(), kept_bytes_of(large));
  const std::vector<std::int32_t> broken = {6, 0, 1, 9, 0, 0};
  EXPECT_EQ(cache.find_or_compile("ab\0"s, broken), nullptr);
}

}  // namespace
}  // namespace argline::boundary
