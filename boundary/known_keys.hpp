// The short keys a parser has sent back before, each with a slot that the
// JavaScript filler holds its string in: a key seen again crosses as its
// slot, so the filler neither slices it again nor has the host look the
// fresh string up before it becomes a property name. Both ends fill slots
// in the same order, and the filler takes a call's new slots before it sets
// anything, so that no code of the caller can run between the two.
//
// Example:
//   KnownKeys known;
//   known.find("mode");    // -1
//   known.add("mode");     // 0, the next free slot
//   known.find("mode");    // 0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace argline::boundary {

// How a call's result uses the known keys, as the JavaScript side says.
enum class KeysUse : std::int32_t {
  kInUse = 0,
  // The filler may have missed slots an earlier call gave: every slot is
  // forgotten first.
  kForgotten = 1,
  // A call made while another's result is filled: the slots stay as that
  // result needs them.
  kUnused = 2,
};

class KnownKeys {
 public:
  // At most this many keys are held: about 20 KiB here, and as many short
  // strings in the filler.
  static constexpr std::size_t kSlots = 1024;
  // Longer keys are not held. V8 copies a string this short out of the one
  // it is sliced from, so that a key held here never keeps alive the whole
  // text of the call it came from.
  static constexpr std::size_t kLongestKey = 12;
  // A call gives at most this many new slots, so that a line of thousands
  // of keys seen once each does not churn the table.
  static constexpr std::size_t kMostNewPerCall = 64;

  KnownKeys() noexcept { clear(); }

  // The slot of `key`, or -1.
  std::int32_t find(std::string_view key) const noexcept {
    if (key.size() > kLongestKey) return -1;
    return find(Packed(key));
  }

  // Gives `key`, not held yet and at most kLongestKey bytes, the next free
  // slot; -1 when none is free.
  std::int32_t add(std::string_view key) noexcept {
    if (key.size() > kLongestKey) return -1;
    return add(Packed(key));
  }

  // The slot of `key`; else, when `may_add`, the next free slot, with
  // `added` set; else -1.
  std::int32_t find_or_add(std::string_view key, bool may_add, bool& added) noexcept {
    added = false;
    if (key.size() > kLongestKey) return -1;
    const Packed packed(key);
    const std::int32_t slot = find(packed);
    if (slot >= 0 || !may_add) return slot;
    const std::int32_t given = add(packed);
    added = given >= 0;
    return given;
  }

  // Starts again from slot 0 when fewer than a call's new keys are free:
  // called before a call, never while its keys are being found.
  void make_room_for_a_call() noexcept {
    if (count_ + kMostNewPerCall > kSlots) clear();
  }

  void clear() noexcept;

  std::size_t size() const noexcept { return count_; }

 private:
  // A key of at most 12 bytes as two words, its size in the top byte of
  // the second, so that keys compare as two numbers.
  struct Packed {
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    explicit Packed(std::string_view key) noexcept {
      const std::size_t size = key.size();
      for (std::size_t i = 0; i < size && i < 8; ++i) {
        low |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
      }
      for (std::size_t i = 8; i < size; ++i) {
        high |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * (i - 8));
      }
      high |= std::uint64_t{size} << 56;
    }
    Packed() = default;

    bool operator==(const Packed&) const = default;

    std::size_t bucket() const noexcept {
      const std::uint64_t mixed = (low ^ (high * 0x9E3779B97F4A7C15u)) * 0xBF58476D1CE4E5B9u;
      return static_cast<std::size_t>(mixed >> 53) & (kBuckets - 1);
    }
  };

  // Twice as many buckets as slots keeps probes short.
  static constexpr std::size_t kBuckets = 2 * kSlots;
  static constexpr std::uint16_t kEmpty = 0xFFFF;
  static_assert(kBuckets <= std::size_t{1} << 11, "bucket() gives 11 bits");

  std::int32_t find(const Packed& key) const noexcept {
    for (std::size_t b = key.bucket();; b = (b + 1) & (kBuckets - 1)) {
      const std::uint16_t slot = buckets_[b];
      if (slot == kEmpty) return -1;
      if (keys_[slot] == key) return slot;
    }
  }

  std::int32_t add(const Packed& key) noexcept;

  std::array<std::uint16_t, kBuckets> buckets_;
  std::array<Packed, kSlots> keys_;
  std::size_t count_ = 0;
};

}  // namespace argline::boundary
