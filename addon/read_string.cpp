#include "read_string.hpp"

namespace argline::addon {
namespace {

constexpr const char* kFailedToRead = "Failed to read the text of the call";

// At most as many bytes as the room less the terminator that Node-API
// always writes, and whole characters only.
Result<std::size_t> write_utf8(napi_env env, napi_value value, KeptBuffer& buffer) {
  return napi_call<std::size_t>(
      [&](std::size_t* copied) {
        return napi_get_value_string_utf8(env, value, buffer.data(), buffer.capacity(),
                                          copied);
      },
      kFailedToRead);
}

}  // namespace

// A cut string leaves fewer than 4 bytes (one character) of the room
// unwritten, so with more left the write is provably whole. Otherwise the
// string's UTF-16 length, which the host knows without counting, bounds
// its UTF-8 at three bytes a unit (a pair's two units take four), and a
// buffer of that room takes it whole; kept, it takes the next one so too.
Result<std::string_view> read_string(napi_env env, napi_value value, KeptBuffer& buffer) {
  constexpr std::size_t kMaxCharacter = 4;
  buffer.reserve(KeptBuffer::kFirstBytes);
  auto copied = write_utf8(env, value, buffer);
  if (!copied.ok()) return std::move(copied.error());
  if (copied.value() + kMaxCharacter < buffer.capacity()) {
    return std::string_view(buffer.data(), copied.value());
  }
  auto units = napi_call<std::size_t>(
      [&](std::size_t* length) {
        return napi_get_value_string_utf16(env, value, nullptr, 0, length);
      },
      kFailedToRead);
  if (!units.ok()) return std::move(units.error());
  buffer.reserve(3 * units.value() + kMaxCharacter + 1);
  copied = write_utf8(env, value, buffer);
  if (!copied.ok()) return std::move(copied.error());
  return std::string_view(buffer.data(), copied.value());
}

}  // namespace argline::addon
