#include "report_error.hpp"

namespace argline::addon {

void report_call_error(napi_env env, CallError error) {
  const std::string_view code = status_name(error.status);
  if (error.status == napi_pending_exception) return;

  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value exception = nullptr;
    if (napi_get_and_clear_last_exception(env, &exception) == napi_ok &&
        exception != nullptr) {
      napi_throw(env, exception);
    }
    return;
  }

  if (error.caught_value) {
    napi_value caught = error.caught_value.take_value();
    bool is_error = false;
    if (caught != nullptr && napi_is_error(env, caught, &is_error) == napi_ok &&
        is_error) {
      napi_throw(env, caught);
      return;
    }
  }

  // Lengths are passed, so a message holding a NUL byte is thrown whole.
  napi_value code_value = nullptr;
  napi_value message_value = nullptr;
  napi_value error_value = nullptr;
  napi_create_string_utf8(env, code.data(), code.size(), &code_value);
  napi_create_string_utf8(env, error.message.data(), error.message.size(),
                          &message_value);
  napi_create_error(env, code_value, message_value, &error_value);
  napi_throw(env, error_value);
}

}  // namespace argline::addon
