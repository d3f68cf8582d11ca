// SmallBlocks as the module uses it: what each block holds stays its own
// through allocations and frees of every size, freed blocks are reused by
// their own size only, and a pool with no slab left for a size says so.
#include "small_blocks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace argline::wasm {
namespace {

constexpr std::size_t kSlabBytes = 16 * 1024;
using Blocks = SmallBlocks<64, kSlabBytes>;

struct Held {
  unsigned char* block;
  std::size_t size;
  unsigned char fill;
};

bool holds(const Held& held) {
  for (std::size_t i = 0; i < held.size; ++i) {
    if (held.block[i] != held.fill) return false;
  }
  return true;
}

TEST(SmallBlocks, EachBlockKeepsWhatIsWrittenInItThroughAllocationsAndFreesOfEverySize) {
  auto blocks = std::make_unique<Blocks>();
  std::mt19937 random(20270104);
  std::vector<Held> held;
  unsigned char fill = 0;
  std::size_t refused = 0;
  for (int round = 0; round < 20000; ++round) {
    if (!held.empty() && random() % 2 == 0) {
      const std::size_t at = random() % held.size();
      ASSERT_TRUE(holds(held[at])) << "a block of " << held[at].size << " bytes was overwritten";
      blocks->release(held[at].block);
      held[at] = held.back();
      held.pop_back();
      continue;
    }
    // Small sizes most of the time, as a parse asks for them.
    const std::size_t size = random() % (random() % 8 == 0 ? Blocks::kLargest + 1 : 200);
    auto* block = static_cast<unsigned char*>(blocks->allocate(size));
    if (block == nullptr) {
      ++refused;
      continue;
    }
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    ASSERT_TRUE(blocks->owns(block));
    ASSERT_GE(blocks->room(block), size);
    std::memset(block, ++fill, size);
    held.push_back({block, size, fill});
  }
  for (const Held& each : held) ASSERT_TRUE(holds(each)) << "a block of " << each.size << " bytes was overwritten";
  // Every size found a slab: the pool was large enough for the mix.
  EXPECT_EQ(refused, 0u);
}

TEST(SmallBlocks, ABlockHasTheRoomOfTheSmallestSizeThatHoldsIt) {
  auto blocks = std::make_unique<Blocks>();
  const std::vector<std::pair<std::size_t, std::size_t>> rooms{
      {0, 16},      {1, 16},      {16, 16},     {17, 32},     {40, 48},    {49, 64},
      {65, 96},     {1025, 1536}, {4097, 6144}, {8191, 8192}, {8192, 8192}};
  for (const auto& [size, room] : rooms) {
    void* block = blocks->allocate(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(blocks->room(block), room) << "for " << size << " bytes";
  }
}

TEST(SmallBlocks, AFreedBlockIsReusedForItsOwnSizeOnly) {
  auto blocks = std::make_unique<Blocks>();
  void* freed = blocks->allocate(100);
  blocks->release(freed);
  EXPECT_NE(blocks->allocate(20), freed);
  EXPECT_EQ(blocks->allocate(97), freed);
  EXPECT_NE(blocks->allocate(100), freed);
}

TEST(SmallBlocks, TellsItsBlocksFromAnyOtherMemory) {
  auto blocks = std::make_unique<Blocks>();
  void* block = blocks->allocate(64);
  std::vector<unsigned char> elsewhere(64);
  EXPECT_TRUE(blocks->owns(block));
  EXPECT_FALSE(blocks->owns(elsewhere.data()));
  EXPECT_FALSE(blocks->owns(nullptr));
  EXPECT_FALSE(blocks->owns(blocks.get() + 1));
}

TEST(SmallBlocks, GivesNothingWhenNoSlabIsLeftForASizeAndStillTakesBlocksBack) {
  auto blocks = std::make_unique<SmallBlocks<1, kSlabBytes>>();
  // One slab holds two of the largest blocks, and then nothing of any size.
  void* first = blocks->allocate(8192);
  void* second = blocks->allocate(8192);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(blocks->allocate(8192), nullptr);
  EXPECT_EQ(blocks->allocate(16), nullptr);
  blocks->release(second);
  EXPECT_EQ(blocks->allocate(8192), second);
}

}  // namespace
}  // namespace argline::wasm
