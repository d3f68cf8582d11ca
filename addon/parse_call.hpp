// The native half of one call of `parser`: the text and the packed
// configuration in, the result's strings and words out, in one crossing.
// The JavaScript half (the module's script) reads and checks the input and
// fills the result object; nothing here runs JavaScript.
#pragma once

#include <node_api.h>

#include <cstdint>

namespace argline::addon {

// The word after the first of a call whose configuration is the one the
// call before it parsed with: the packed string then comes empty and the
// shape is not sent, so that a large configuration is not read again on
// every call.
inline constexpr std::int32_t kSameConfiguration = -1;

// parse(text, packed, words): the callback data is the environment's
// Environment. `words` holds a boundary::KeysUse and then the packed configuration's
// shape, or kSameConfiguration; the result's words are written in their
// place. Returns the result's one string, or
// [words, strings, owns] when the words did not fit, the result needs
// several strings, or long values are strings of their own.
napi_value parse_entry(napi_env env, napi_callback_info info);

// isArray(value) and isError(value): napi_is_array and napi_is_error, which
// tell a Proxy and a real Error object apart as the host does.
napi_value is_array_entry(napi_env env, napi_callback_info info);
napi_value is_error_entry(napi_env env, napi_callback_info info);

}  // namespace argline::addon
