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
// The word after the first of a call that names its configuration by the
// id a result gave it (the word after this one): the packed string comes
// empty and the shape is not sent. A call whose id is no longer kept
// returns null, and is made again with the configuration whole.
inline constexpr std::int32_t kKeptConfiguration = -2;

// parse(text, packed, words): the callback data is the environment's
// Environment. `words` holds a boundary::KeysUse and then the packed
// configuration's shape, kSameConfiguration, or kKeptConfiguration and an
// id; the result's words are written in their place, the configuration's id
// among them (boundary::kConfigIdWord). Returns the result's one string, or
// [words, strings, owns] when the words did not fit, the result needs
// several strings, or long values are strings of their own; null for an id
// no longer kept.
napi_value parse_entry(napi_env env, napi_callback_info info);
// useWords(words): the Int32Array that calls of parse given no third
// argument use; its callback data is parse's Environment.
napi_value use_words_entry(napi_env env, napi_callback_info info);

// isArray(value) and isError(value): napi_is_array and napi_is_error, which
// tell a Proxy and a real Error object apart as the host does.
napi_value is_array_entry(napi_env env, napi_callback_info info);
napi_value is_error_entry(napi_env env, napi_callback_info info);

}  // namespace argline::addon
