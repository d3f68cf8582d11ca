// Throwing a CallError into JavaScript, and the edge of every callback.
#pragma once

#include <node_api.h>

#include <new>
#include <utility>

#include "call_error.hpp"
#include "result.hpp"

namespace argline::addon {

// Throws an Error with `code` (the status name) and `message`. An exception
// JavaScript code raised during the call wins: a pending one is left to
// reach the caller. "PendingException" throws nothing, since JavaScript
// already has an exception on its way.
void report_call_error(napi_env env, CallError error);

// Runs `body`, which returns a Result<napi_value>, at the edge of a callback:
// its value, or null with its error thrown. No C++ exception may cross into
// Node.js, where it would end the process; running out of memory is the one
// to expect.
template <typename Body>
napi_value returning_or_throwing(napi_env env, Body&& body) noexcept {
  try {
    Result<napi_value> result = body();
    if (result.ok()) return result.value();
    report_call_error(env, std::move(result.error()));
  } catch (const std::bad_alloc&) {
    report_call_error(env, CallError(napi_generic_failure, "Out of memory"));
  } catch (...) {
    report_call_error(env, CallError(napi_generic_failure, "Internal error"));
  }
  return nullptr;
}

}  // namespace argline::addon
