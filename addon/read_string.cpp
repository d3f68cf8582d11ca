#include "read_string.hpp"

namespace argline::addon {
namespace {

// The two-call string read: the length first, then the bytes into a buffer
// with room for the terminator that Node-API always writes.
napi_status read_string_in_two_calls(napi_env env, napi_value value, std::string& text) {
  std::size_t length = 0;
  napi_status status = napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (status != napi_ok) return status;
  text.assign(length, '\0');
  std::size_t copied = 0;
  status = napi_get_value_string_utf8(env, value, text.data(), length + 1, &copied);
  if (status != napi_ok) return status;
  text.resize(copied);
  return napi_ok;
}

}  // namespace

// Most strings of a call are short: they are read in one call into a stack
// buffer. Node-API copies whole characters only, at most the buffer size
// less the terminator, so a cut string has fewer than 4 bytes (one character)
// of room left; with more room left the copy is provably the whole string.
// Longer strings take the two-call read.
napi_status read_string(napi_env env, napi_value value, std::string& text) {
  constexpr std::size_t kBufferSize = 1024;
  constexpr std::size_t kMaxCharacter = 4;
  char buffer[kBufferSize];
  std::size_t copied = 0;
  const napi_status status =
      napi_get_value_string_utf8(env, value, buffer, kBufferSize, &copied);
  if (status != napi_ok) return status;
  if (copied + kMaxCharacter < kBufferSize) {
    text.assign(buffer, copied);
    return napi_ok;
  }
  return read_string_in_two_calls(env, value, text);
}

}  // namespace argline::addon
