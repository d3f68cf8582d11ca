// Converting a JavaScript value to UTF-8 text.
#pragma once

#include <node_api.h>

#include <optional>
#include <string>

#include "result.hpp"

namespace argline::addon {

// The UTF-8 bytes of a JavaScript string. Any other value gives a CallError
// with the status of the failed string read ("StringExpected") and a message
// that describes the value, e.g. "... `Number 42 `". Describing an object or
// a function runs JavaScript (JSON.stringify, a `name` getter); if that
// throws, the error is "GenericFailure" carrying what was thrown.
Result<std::string> read_text(napi_env env, napi_value value);

// read_text into `text`, which it replaces: the form for texts that go
// straight into a list, with no copy on the way.
std::optional<CallError> read_text_into(napi_env env, napi_value value, std::string& text);

}  // namespace argline::addon
