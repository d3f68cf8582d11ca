// A JavaScript string as UTF-8 bytes, as the host converts it: a lone
// surrogate becomes U+FFFD.
#pragma once

#include <node_api.h>

#include <optional>
#include <string_view>

#include "kept_buffer.hpp"
#include "result.hpp"

namespace argline::addon {

// Writes the string `value` into `buffer` as UTF-8 (a short one in one
// write, a long one read into `units` as UTF-16 first unless it is ASCII)
// and gives its bytes, which live until the buffer is written again; a
// CallError when it is not a string or the host fails. `long_ascii` says
// whether the last long string read with it was ASCII, and is kept up to
// date. `seen`, when given, gets every UTF-16 unit ORed together where the
// read told it.
Result<std::string_view> read_string(napi_env env, napi_value value, KeptBuffer& buffer,
                                     KeptBuffer& units, bool& long_ascii,
                                     std::optional<char16_t>* seen = nullptr);

}  // namespace argline::addon
