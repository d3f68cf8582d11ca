#include "read_text.hpp"

#include <string_view>

namespace argline::addon {
namespace {

constexpr std::string_view kTypeNames[] = {
    "Undefined", "Null",   "Boolean",  "Number",   "String",
    "Symbol",    "Object", "Function", "External",
};

std::string_view type_name(napi_valuetype type) {
  const auto index = static_cast<std::size_t>(type);
  return index < std::size(kTypeNames) ? kTypeNames[index] : "Unknown";
}

// The two-call string read: the length first, then the bytes into a buffer
// with room for the terminator that Node-API always writes.
napi_status read_string_in_two_calls(napi_env env, napi_value value, std::string& text) {
  std::size_t length = 0;
  napi_status status = napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (status != napi_ok) return status;
  text.assign(length, '\0');
  std::size_t copied = 0;
  status = napi_get_value_string_utf8(env, value, text.data(), length + 1, &copied);
  if (status != napi_ok) return status;
  text.resize(copied);
  return napi_ok;
}

// Most strings of a call are short: they are read in one call into a stack
// buffer. Node-API copies whole characters only, at most the buffer size
// less the terminator, so a cut string has fewer than 4 bytes (one character)
// of room left; with more room left the copy is provably the whole string.
// Longer strings take the two-call read.
napi_status read_string(napi_env env, napi_value value, std::string& text) {
  constexpr std::size_t kBufferSize = 1024;
  constexpr std::size_t kMaxCharacter = 4;
  char buffer[kBufferSize];
  std::size_t copied = 0;
  const napi_status status =
      napi_get_value_string_utf8(env, value, buffer, kBufferSize, &copied);
  if (status != napi_ok) return status;
  if (copied + kMaxCharacter < kBufferSize) {
    text.assign(buffer, copied);
    return napi_ok;
  }
  return read_string_in_two_calls(env, value, text);
}

// JavaScript code run while describing a value threw: the exception is taken
// off the environment and carried by the error, with its string form as the
// message.
CallError caught_exception(napi_env env) {
  napi_value thrown = nullptr;
  if (napi_get_and_clear_last_exception(env, &thrown) != napi_ok || thrown == nullptr) {
    return CallError(napi_generic_failure,
                     "An exception was thrown but could not be retrieved");
  }
  // When the string form cannot be had, the message stays empty; if making
  // it threw, that exception is left pending and reaches the caller.
  std::string message;
  napi_value as_string = nullptr;
  if (napi_coerce_to_string(env, thrown, &as_string) != napi_ok ||
      read_string(env, as_string, message) != napi_ok) {
    message.clear();
  }
  CallError error(napi_generic_failure, std::move(message));
  napi_ref ref = nullptr;
  if (napi_create_reference(env, thrown, 1, &ref) == napi_ok) {
    error.caught_value = Reference(env, ref);
  }
  return error;
}

// A call made while describing a value failed: JavaScript threw, or the
// call failed for a reason of its own. A property read whose getter threw
// reports a generic failure, not a pending exception, so the environment is
// asked as well.
CallError description_failure(napi_env env, napi_status status) {
  bool pending = status == napi_pending_exception;
  if (!pending && napi_is_exception_pending(env, &pending) != napi_ok) pending = false;
  if (pending) return caught_exception(env);
  return CallError(status, "Failed to describe a value that is not a string");
}

// Every call made while describing a value goes through here.
template <typename T, typename Call>
Result<T> describe_call(napi_env env, Call&& call) {
  T out{};
  const napi_status status = call(&out);
  if (status == napi_ok) return out;
  return description_failure(env, status);
}

Result<std::string> describe_string_of(napi_env env, napi_value value) {
  std::string text;
  const napi_status status = read_string(env, value, text);
  if (status == napi_ok) return text;
  return description_failure(env, status);
}

Result<std::string> coerced_text(napi_env env, napi_value value) {
  auto coerced = describe_call<napi_value>(
      env, [&](napi_value* out) { return napi_coerce_to_string(env, value, out); });
  if (!coerced.ok()) return std::move(coerced.error());
  return describe_string_of(env, coerced.value());
}

Result<std::string> json_text(napi_env env, napi_value value) {
  auto global = describe_call<napi_value>(
      env, [&](napi_value* out) { return napi_get_global(env, out); });
  if (!global.ok()) return std::move(global.error());
  auto json = describe_call<napi_value>(env, [&](napi_value* out) {
    return napi_get_named_property(env, global.value(), "JSON", out);
  });
  if (!json.ok()) return std::move(json.error());
  auto stringify = describe_call<napi_value>(env, [&](napi_value* out) {
    return napi_get_named_property(env, json.value(), "stringify", out);
  });
  if (!stringify.ok()) return std::move(stringify.error());
  auto text = describe_call<napi_value>(env, [&](napi_value* out) {
    return napi_call_function(env, json.value(), stringify.value(), 1, &value, out);
  });
  if (!text.ok()) return std::move(text.error());
  return describe_string_of(env, text.value());
}

Result<std::string> function_name(napi_env env, napi_value function) {
  auto name = describe_call<napi_value>(env, [&](napi_value* out) {
    return napi_get_named_property(env, function, "name", out);
  });
  if (!name.ok()) return std::move(name.error());
  auto text = describe_string_of(env, name.value());
  if (text.ok() && text.value().empty()) return std::string("anonymous");
  return text;
}

// How a value that is not a string is named in the conversion message.
Result<std::string> describe(napi_env env, napi_value value, napi_valuetype type) {
  switch (type) {
    case napi_boolean:
    case napi_number: {
      auto text = coerced_text(env, value);
      if (!text.ok()) return text;
      return std::string(type_name(type)) + ' ' + text.value() + ' ';
    }
    case napi_object: {
      auto text = json_text(env, value);
      if (!text.ok()) return text;
      return "Object " + text.value();
    }
    case napi_function: {
      auto name = function_name(env, value);
      if (!name.ok()) return name;
      return "function " + name.value() + "(..) ";
    }
    default:
      return std::string(type_name(type));
  }
}

CallError conversion_error(napi_env env, napi_value value, napi_status read_status) {
  auto type = napi_call<napi_valuetype>(
      [&](napi_valuetype* out) { return napi_typeof(env, value, out); },
      "Failed to get the type of a value that is not a string");
  if (!type.ok()) return std::move(type.error());
  auto description = describe(env, value, type.value());
  if (!description.ok()) return std::move(description.error());
  return CallError(read_status,
                   "Failed to convert value `" + description.value() + "` into a string");
}

}  // namespace

std::optional<CallError> read_text_into(napi_env env, napi_value value, std::string& text) {
  const napi_status status = read_string(env, value, text);
  if (status == napi_ok) return std::nullopt;
  return conversion_error(env, value, status);
}

Result<std::string> read_text(napi_env env, napi_value value) {
  std::string text;
  if (auto error = read_text_into(env, value, text)) return std::move(*error);
  return text;
}

}  // namespace argline::addon
