// Turning the parsed values into the JavaScript result object.
#pragma once

#include <node_api.h>

#include "argline/parsed_values.hpp"
#include "result.hpp"

namespace argline::addon {

// A new plain object with one string property per entry, in the map's order,
// set by ordinary assignment (so a "__proto__" key meets the prototype
// setter). Consumes the map entry by entry. A key holding a NUL byte fails
// the whole result with "GenericFailure", as no property name can be made of
// it. `filler` is the environment's result filler: many entries are set per
// call into JavaScript, which costs far less than one Node-API call per
// entry. When it is null, each property is set on its own.
Result<napi_value> build_result_object(napi_env env, ParsedValues values,
                                       napi_value filler);

}  // namespace argline::addon
