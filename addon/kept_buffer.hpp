// Room for the bytes of one call that is kept for the next, up to a bound:
// a long line then writes into pages it has touched before instead of
// faulting in fresh ones every call. Uninitialised: only what a call writes
// is read.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace argline::addon {

class KeptBuffer {
 public:
  // Room this large or less is kept from call to call: enough for a text of
  // 4 MiB of UTF-16 units at the most UTF-8 they can take.
  static constexpr std::size_t kMostKeptBytes = std::size_t{16} << 20;
  static constexpr std::size_t kFirstBytes = 4096;

  char* data() noexcept { return data_.get(); }
  std::size_t capacity() const noexcept { return capacity_; }

  // Room for at least `bytes` bytes; what it held is lost.
  void reserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    const std::size_t size = bytes < kFirstBytes ? kFirstBytes : bytes;
    data_.reset();
    capacity_ = 0;
    data_.reset(new char[size]);
    capacity_ = size;
  }

  // At the end of a call: more room than the bound is given back.
  void trim() noexcept {
    if (capacity_ <= kMostKeptBytes) return;
    data_.reset();
    capacity_ = 0;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
};

}  // namespace argline::addon
