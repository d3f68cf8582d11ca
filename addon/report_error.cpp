#include "report_error.hpp"

#include <string>

namespace argline::addon {
namespace {

// Whether a Node-API call that only reports its own failure succeeded.
bool succeeded(napi_status status) { return checked(status, "").ok(); }

// A JavaScript Error with `code` and `message`, or null when the host could
// not make one. Every message made here is one of the module's own short
// texts; the long ones, which quote a caller's text, are made and cut in
// JavaScript.
napi_value make_error(napi_env env, std::string_view code, std::string_view message) {
  // Lengths are passed, so a message holding a NUL byte is thrown whole.
  napi_value code_value = nullptr;
  napi_value message_value = nullptr;
  napi_value error_value = nullptr;
  if (!succeeded(napi_create_string_utf8(env, code.data(), code.size(), &code_value)) ||
      !succeeded(napi_create_string_utf8(env, message.data(), message.size(), &message_value)) ||
      !succeeded(napi_create_error(env, code_value, message_value, &error_value))) {
    return nullptr;
  }
  return error_value;
}

bool exception_pending(napi_env env) {
  bool pending = false;
  return succeeded(napi_is_exception_pending(env, &pending)) && pending;
}

// Throws an Error made of the two texts. Whatever fails on the way, the
// caller must not get `undefined` with nothing thrown: the last resort is a
// fixed message, and only a host that cannot throw at all gets nothing.
void throw_error(napi_env env, std::string_view code, std::string_view message) {
  napi_value error = make_error(env, code, message);
  if (error != nullptr && succeeded(napi_throw(env, error))) return;
  if (exception_pending(env)) return;
  const std::string code_text(code);
  // Nothing is left to fall back on when even this fails.
  (void)succeeded(
      napi_throw_error(env, code_text.c_str(), "Failed to make the error of this call"));
}

}  // namespace

void report_call_error(napi_env env, CallError error) {
  const std::string_view code = status_name(error.status);
  if (error.status == napi_pending_exception) return;

  // An exception JavaScript code raised during the call is already on its
  // way to the caller, and it wins over this error. If the question cannot
  // be answered, the error is thrown, which fails harmlessly when something
  // is pending after all.
  if (exception_pending(env)) return;

  throw_error(env, code, error.message);
}

}  // namespace argline::addon
