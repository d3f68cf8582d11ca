#include "environment.hpp"

#include <string_view>

namespace argline::addon {
namespace {

constexpr std::array<std::string_view, 5> kKeyNames = {"options", "prefixes", "separators",
                                                       "quotes", "name"};

// Sloppy mode on purpose: a property the prototype makes read-only is then
// skipped without an error, as a native property assignment skips it; a
// setter on the prototype runs, and what it throws propagates.
constexpr std::string_view kFillerSource =
    "(function fill(object) {\n"
    "  for (var i = 1; i < arguments.length; i += 2) object[arguments[i]] = arguments[i + 1];\n"
    "})";

Reference strong_reference(napi_env env, napi_value value) {
  napi_ref ref = nullptr;
  if (value == nullptr || napi_create_reference(env, value, 1, &ref) != napi_ok) return {};
  return Reference(env, ref);
}

napi_value make_string(napi_env env, std::string_view text) {
  napi_value value = nullptr;
  if (napi_create_string_utf8(env, text.data(), text.size(), &value) != napi_ok) return nullptr;
  return value;
}

// The script is the module's own text and runs in the environment's own
// context, so nothing the caller changed on the global object reaches it.
napi_value compile_filler(napi_env env) {
  napi_value source = make_string(env, kFillerSource);
  napi_value filler = nullptr;
  if (source == nullptr || napi_run_script(env, source, &filler) != napi_ok) return nullptr;
  return filler;
}

napi_value value_of(napi_env env, const Reference& reference) noexcept {
  napi_value value = nullptr;
  if (!reference || napi_get_reference_value(env, reference.get(), &value) != napi_ok) {
    return nullptr;
  }
  return value;
}

}  // namespace

std::unique_ptr<Environment> Environment::make(napi_env env) {
  std::unique_ptr<Environment> data(new Environment());
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    data->keys_[i] = strong_reference(env, make_string(env, kKeyNames[i]));
  }
  data->filler_ = strong_reference(env, compile_filler(env));
  return data;
}

bool Environment::tie(napi_env env, napi_value function, std::unique_ptr<Environment> data) {
  if (napi_wrap(env, function, data.get(), finalize, nullptr, nullptr) != napi_ok) {
    return false;
  }
  data.release();  // the function's finalizer owns it now
  return true;
}

void Environment::finalize(napi_env, void* data, void*) {
  delete static_cast<Environment*>(data);
}

FieldKeys Environment::field_keys(napi_env env) const noexcept {
  return {value_of(env, keys_[0]), value_of(env, keys_[1]), value_of(env, keys_[2]),
          value_of(env, keys_[3]), value_of(env, keys_[4])};
}

napi_value Environment::result_filler(napi_env env) const noexcept {
  return value_of(env, filler_);
}

}  // namespace argline::addon
