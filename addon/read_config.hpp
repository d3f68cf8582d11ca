// Reading the configuration argument into a ParserConfig.
#pragma once

#include <node_api.h>

#include "argline/types.hpp"
#include "environment.hpp"
#include "result.hpp"

namespace argline::addon {

// Reads `options`, `prefixes`, `separators` and `quotes`, in that order, and
// stops at the first failure: a getter on a later field never runs. Only the
// shape is checked (present, arrays, string leaves); empty lists and texts
// are fine. Messages name the field, e.g.
// "Given napi value is not an array on ParserConfig.prefixes". The field
// names are read with the ready keys of `keys`, by name where one is null.
Result<ParserConfig> read_parser_config(napi_env env, napi_value config,
                                        const FieldKeys& keys);

}  // namespace argline::addon
