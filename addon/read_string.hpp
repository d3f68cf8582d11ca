// A JavaScript string as UTF-8 bytes, as the host converts it: a lone
// surrogate becomes U+FFFD.
#pragma once

#include <node_api.h>

#include <string_view>

#include "kept_buffer.hpp"
#include "result.hpp"

namespace argline::addon {

// Writes the string `value` into `buffer` in one UTF-8 write once the
// buffer has had room for such a string, and gives its bytes, which live
// until the buffer is written again; a CallError when it is not a string or
// the host fails.
Result<std::string_view> read_string(napi_env env, napi_value value, KeptBuffer& buffer);

}  // namespace argline::addon
