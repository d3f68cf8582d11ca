// The module's own script: parser_entry.mjs and the shared reader and
// filler it imports, linked at build time (parser_script.cmake).
#pragma once

#include <node_api.h>

#include "result.hpp"

namespace argline::addon {

// Compiles the script in the environment's context and makes its `parser`,
// which closes over a native `parse` of its own; nothing but that function
// reaches JavaScript.
Result<napi_value> make_parser(napi_env env);

}  // namespace argline::addon
