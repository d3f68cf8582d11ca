// What one environment keeps for the calls of its `parser` function: the
// property names a call reads, made once as JavaScript strings, and the
// function that fills a result object in one call into JavaScript.
#pragma once

#include <node_api.h>

#include <array>
#include <memory>

#include "reference.hpp"

namespace argline::addon {

// The property names of the configuration, as JavaScript values of one
// call. A null member means "read by name" instead.
struct FieldKeys {
  napi_value options = nullptr;
  napi_value prefixes = nullptr;
  napi_value separators = nullptr;
  napi_value quotes = nullptr;
  napi_value name = nullptr;
};

class Environment {
 public:
  // The keys and the filler of `env`; a member the host refused to make
  // stays empty, and calls then do without it.
  static std::unique_ptr<Environment> make(napi_env env);

  // Ties the life of `data` to `function`, the environment's `parser`, which
  // holds it as its callback data: it goes when the function goes, at the
  // latest when the environment shuts down. False (and `data` released)
  // when the host refuses; the function must then not be used.
  //
  // Example:
  //   auto data = Environment::make(env);
  //   napi_create_function(env, "parser", 6, entry, data.get(), &function);
  //   Environment::tie(env, function, std::move(data));
  //   // each call gets it back through napi_get_cb_info
  static bool tie(napi_env env, napi_value function, std::unique_ptr<Environment> data);

  // The keys as values of the current call; members stay null where the
  // host could not give one.
  FieldKeys field_keys(napi_env env) const noexcept;

  // `fill(object, key0, value0, key1, value1, ...)`: assigns each value to
  // its key on `object`, in order, by plain assignment. Null when missing.
  napi_value result_filler(napi_env env) const noexcept;

 private:
  Environment() = default;
  static void finalize(napi_env env, void* data, void* hint);

  std::array<Reference, 5> keys_;
  Reference filler_;
};

}  // namespace argline::addon
