#include "read_string.hpp"

#include <algorithm>

#include "utf16_to_utf8.hpp"

namespace argline::addon {
namespace {

constexpr const char* kFailedToRead = "Failed to read the text of the call";

// While the last long string was not ASCII, a string this long or shorter
// is read in one call, as UTF-8 by the host, and a longer one as its UTF-16
// units, converted here: that costs less per character than the host's
// UTF-8 write of anything but ASCII. While it was, the host's write gets
// all the room there is, as it copies ASCII as fast as anything.
constexpr std::size_t kFirstWriteBytes = 1024;

// At most `room` bytes less the terminator that Node-API always writes, and
// whole characters only.
Result<std::size_t> write_utf8(napi_env env, napi_value value, char* into, std::size_t room) {
  return napi_call<std::size_t>(
      [&](std::size_t* copied) {
        return napi_get_value_string_utf8(env, value, into, room, copied);
      },
      kFailedToRead);
}

// The string's UTF-16 length, which the host knows without counting.
Result<std::size_t> utf16_length(napi_env env, napi_value value) {
  return napi_call<std::size_t>(
      [&](std::size_t* out) { return napi_get_value_string_utf16(env, value, nullptr, 0, out); },
      kFailedToRead);
}

}  // namespace

// A cut write leaves fewer than 4 bytes (one character) of the room
// unwritten, so with more left the write is provably whole. Otherwise the
// string's UTF-16 length bounds its UTF-8 at three bytes a unit.
Result<std::string_view> read_string(napi_env env, napi_value value, KeptBuffer& buffer,
                                     KeptBuffer& units, bool& long_ascii,
                                     std::optional<char16_t>* seen) {
  constexpr std::size_t kMaxCharacter = 4;
  buffer.reserve(KeptBuffer::kFirstBytes);
  const std::size_t first_room =
      long_ascii ? buffer.capacity() : std::min(buffer.capacity(), kFirstWriteBytes);
  auto copied = write_utf8(env, value, buffer.data(), first_room);
  if (!copied.ok()) return std::move(copied.error());
  if (copied.value() + kMaxCharacter < first_room) {
    if (copied.value() > kFirstWriteBytes) {
      auto length = utf16_length(env, value);
      if (!length.ok()) return std::move(length.error());
      long_ascii = length.value() == copied.value();
    }
    return std::string_view(buffer.data(), copied.value());
  }
  auto length = utf16_length(env, value);
  if (!length.ok()) return std::move(length.error());
  const std::size_t count = length.value();
  if (long_ascii) {
    // Likely ASCII again: whether it is, its UTF-8 length tells (as long as
    // it has units). The host then copies it as it holds it, into room the
    // next such text's one write fits in.
    auto utf8_length = napi_call<std::size_t>(
        [&](std::size_t* out) { return napi_get_value_string_utf8(env, value, nullptr, 0, out); },
        kFailedToRead);
    if (!utf8_length.ok()) return std::move(utf8_length.error());
    long_ascii = utf8_length.value() == count;
  }
  if (long_ascii) {
    buffer.reserve(count + kMaxCharacter + 1);
    auto copied_ascii = napi_call<std::size_t>(
        [&](std::size_t* out) {
          return napi_get_value_string_latin1(env, value, buffer.data(), count + 1, out);
        },
        kFailedToRead);
    if (!copied_ascii.ok()) return std::move(copied_ascii.error());
    if (seen != nullptr) *seen = 0x7F;
    return std::string_view(buffer.data(), copied_ascii.value());
  }
  units.reserve(sizeof(char16_t) * (count + 1));
  auto read = napi_call<std::size_t>(
      [&](std::size_t* out) {
        return napi_get_value_string_utf16(env, value, reinterpret_cast<char16_t*>(units.data()),
                                           count + 1, out);
      },
      kFailedToRead);
  if (!read.ok()) return std::move(read.error());
  buffer.reserve(boundary::kMostUtf8BytesPerUnit * count + 1);
  char16_t every = 0;
  const std::size_t bytes = boundary::utf16_to_utf8(
      reinterpret_cast<const char16_t*>(units.data()), read.value(), buffer.data(), &every);
  if (seen != nullptr) *seen = every;
  long_ascii = every < 0x80;
  return std::string_view(buffer.data(), bytes);
}

}  // namespace argline::addon
