// A JavaScript string as UTF-8 bytes, as the host converts it: a lone
// surrogate becomes U+FFFD.
#pragma once

#include <node_api.h>

#include <string>

namespace argline::addon {

// Reads the string `value` into `text`; a status other than napi_ok when it
// is not a string or the host fails.
napi_status read_string(napi_env env, napi_value value, std::string& text);

}  // namespace argline::addon
