/*
 * Builds the `parser` function for one environment. Native functions are created first, then the
 * module's script is run to obtain a factory, which is called with those functions and returns the
 * finished parser and the host's longest string length. That length is written back into the
 * Environment, where later parse calls read it. The Environment belongs to the parse function from
 * the moment it is tied, and useWords merely borrows it.
 */
#include "parser_script.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "environment.hpp"
#include "parse_call.hpp"
#include "parser_script_source.hpp"

namespace argline::addon {
namespace {

constexpr const char* kFailedToRegister = "Failed to register function `parser`";

// The name goes with its length, so the view need not end in a NUL. `data` is handed to the
// callback on each call and is not owned by the function made here.
Result<napi_value> make_function(napi_env env, std::string_view name, napi_callback callback,
                                 void* data) {
  return napi_call<napi_value>(
      [&](napi_value* out) {
        return napi_create_function(env, name.data(), name.size(), callback, data, out);
      },
      kFailedToRegister);
}

// The script's value: the function that takes the native pieces. The script
// is the module's own text, and it takes what it relies on from the host
// now, at load, so that nothing a caller changes later reaches it.
Result<napi_value> compile_script(napi_env env) {
  auto source = napi_call<napi_value>(
      [&](napi_value* out) {
        return napi_create_string_utf8(env, kParserScriptSource.data(),
                                       kParserScriptSource.size(), out);
      },
      kFailedToRegister);
  if (!source.ok()) return source;
  return napi_call<napi_value>(
      [&](napi_value* out) { return napi_run_script(env, source.value(), out); },
      kFailedToRegister);
}

}  // namespace

Result<napi_value> make_parser(napi_env env) {
  auto environment = std::make_unique<Environment>();
  // Ownership moves away below, so this plain pointer is what the rest of the function uses. It
  // stays valid because the handle in `parse` keeps that function, and with it the Environment,
  // alive until this function returns.
  Environment* kept = environment.get();
  auto parse = make_function(env, "parse", parse_entry, kept);
  if (!parse.ok()) return parse;
  // On failure the Environment is already freed while parse still carries its address, so parse
  // must not be handed out.
  if (!Environment::tie(env, parse.value(), std::move(environment))) {
    return CallError(napi_generic_failure, kFailedToRegister);
  }
  // Shares parse's environment; the script holds both for as long as it
  // holds either.
  auto use_words = make_function(env, "useWords", use_words_entry, kept);
  if (!use_words.ok()) return use_words;
  // The type checks read no environment, so they get no callback data.
  auto is_array = make_function(env, "isArray", is_array_entry, nullptr);
  if (!is_array.ok()) return is_array;
  auto is_error = make_function(env, "isError", is_error_entry, nullptr);
  if (!is_error.ok()) return is_error;
  auto factory = compile_script(env);
  if (!factory.ok()) return factory;

  // [parser, the longest string the host makes]
  const std::array<napi_value, 4> pieces{parse.value(), is_array.value(), is_error.value(),
                                         use_words.value()};
  auto undefined = napi_call<napi_value>(
      [&](napi_value* out) { return napi_get_undefined(env, out); }, kFailedToRegister);
  if (!undefined.ok()) return undefined;
  auto made = napi_call<napi_value>(
      [&](napi_value* out) {
        return napi_call_function(env, undefined.value(), factory.value(), pieces.size(),
                                  pieces.data(), out);
      },
      kFailedToRegister);
  if (!made.ok()) return made;
  // Reads one slot of the array the factory returned.
  const auto element = [&](std::uint32_t index) {
    return napi_call<napi_value>(
        [&](napi_value* out) { return napi_get_element(env, made.value(), index, out); },
        kFailedToRegister);
  };
  auto parser = element(0);
  if (!parser.ok()) return parser;
  auto longest = element(1);
  if (!longest.ok()) return longest;
  auto longest_string = napi_call<double>(
      [&](double* out) { return napi_get_value_double(env, longest.value(), out); },
      kFailedToRegister);
  if (!longest_string.ok()) return std::move(longest_string.error());
  // Zero, negative numbers and NaN fail this test and leave the default of 536870888 in place; NaN
  // could not be converted to an integer at all. A fraction is cut off.
  if (longest_string.value() >= 1) {
    kept->max_string_bytes = static_cast<std::size_t>(longest_string.value());
  }
  return parser;
}

}  // namespace argline::addon
