#include "report_error.hpp"

#include <string>

namespace argline::addon {
namespace {

// A message longer than the host's longest string cannot be thrown whole:
// its head is kept, cut at a character boundary.
constexpr std::size_t kCutMessageBytes = 1024;

std::string cut_message(std::string_view message) {
  std::size_t end = kCutMessageBytes;
  // Step back over UTF-8 continuation bytes to the start of a character.
  while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;
  std::string cut(message.substr(0, end));
  cut.append("... (message cut from ").append(std::to_string(message.size()));
  cut.append(" bytes)");
  return cut;
}

// A JavaScript Error with `code` and `message`, or null when the host could
// not make one.
napi_value make_error(napi_env env, std::string_view code, std::string_view message) {
  // Lengths are passed, so a message holding a NUL byte is thrown whole.
  napi_value code_value = nullptr;
  napi_value message_value = nullptr;
  napi_value error_value = nullptr;
  if (napi_create_string_utf8(env, code.data(), code.size(), &code_value) != napi_ok) {
    return nullptr;
  }
  if (napi_create_string_utf8(env, message.data(), message.size(), &message_value) !=
      napi_ok) {
    if (message.size() <= kCutMessageBytes) return nullptr;
    const std::string cut = cut_message(message);
    if (napi_create_string_utf8(env, cut.data(), cut.size(), &message_value) != napi_ok) {
      return nullptr;
    }
  }
  if (napi_create_error(env, code_value, message_value, &error_value) != napi_ok) {
    return nullptr;
  }
  return error_value;
}

// Throws an Error made of the two texts. Whatever fails on the way, the
// caller must not get `undefined` with nothing thrown: the last resort is a
// fixed message, and only a host that cannot throw at all gets nothing.
void throw_error(napi_env env, std::string_view code, std::string_view message) {
  napi_value error = make_error(env, code, message);
  if (error != nullptr && napi_throw(env, error) == napi_ok) return;
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) return;
  const std::string code_text(code);
  napi_throw_error(env, code_text.c_str(), "Failed to make the error of this call");
}

}  // namespace

void report_call_error(napi_env env, CallError error) {
  const std::string_view code = status_name(error.status);
  if (error.status == napi_pending_exception) return;

  // An exception JavaScript code raised during the call is already on its
  // way to the caller, and it wins over this error. If the question cannot
  // be answered, the error is thrown, which fails harmlessly when something
  // is pending after all.
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) return;

  throw_error(env, code, error.message);
}

}  // namespace argline::addon
