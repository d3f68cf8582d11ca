// Throwing a CallError into JavaScript.
#pragma once

#include <node_api.h>

#include "call_error.hpp"

namespace argline::addon {

// Throws an Error with `code` (the status name) and `message`. An exception
// JavaScript code raised during the call wins: a pending one is rethrown, and
// so is a caught Error. "PendingException" throws nothing, since JavaScript
// already has an exception on its way.
void report_call_error(napi_env env, CallError error);

}  // namespace argline::addon
