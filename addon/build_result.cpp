#include "build_result.hpp"

#include <cstring>
#include <optional>
#include <string>

namespace argline::addon {
namespace {

Result<napi_value> make_string(napi_env env, const std::string& text) {
  return napi_call<napi_value>(
      [&](napi_value* out) {
        return napi_create_string_utf8(env, text.data(), text.size(), out);
      },
      "Failed to convert the value text into a JavaScript string");
}

// Property names are passed NUL-terminated, which a std::string already is;
// a NUL inside the key would silently cut it short.
std::optional<CallError> check_key(const std::string& key) {
  const void* nul = std::memchr(key.data(), '\0', key.size());
  if (nul == nullptr) return std::nullopt;
  const auto position = static_cast<const char*>(nul) - key.data();
  return CallError(napi_generic_failure, "nul byte found in provided data at position: " +
                                             std::to_string(position));
}

}  // namespace

Result<napi_value> build_result_object(napi_env env, ParsedValues values) {
  auto object = napi_call<napi_value>(
      [&](napi_value* out) { return napi_create_object(env, out); },
      "Failed to create the result object");
  if (!object.ok()) return std::move(object.error());

  // Each entry is released as soon as its property is set.
  for (ParsedValues::Entry& entry : std::move(values).release()) {
    auto value = make_string(env, entry.second);
    std::string().swap(entry.second);
    if (!value.ok()) return std::move(value.error());
    if (auto error = check_key(entry.first)) return std::move(*error);
    const napi_status status =
        napi_set_named_property(env, object.value(), entry.first.c_str(), value.value());
    if (status != napi_ok) {
      return CallError(status, "Failed to set property with field `" + entry.first + "`");
    }
    std::string().swap(entry.first);
  }
  return object;
}

}  // namespace argline::addon
