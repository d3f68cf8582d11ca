/*
 * Hangs an Environment on a JavaScript function, whose finalizer deletes the reference to the
 * shared words and then the Environment itself.
 */
#include "environment.hpp"

#include "result.hpp"

namespace argline::addon {
namespace {

void finalize(napi_env env, void* data, void*) {
  auto* environment = static_cast<Environment*>(data);
  if (environment->words_ref != nullptr) napi_delete_reference(env, environment->words_ref);
  delete environment;
}

}  // namespace

bool Environment::tie(napi_env env, napi_value function, std::unique_ptr<Environment> data) {
  // `data` still owns the Environment here, so a refused wrap frees it on return.
  if (!checked(napi_wrap(env, function, data.get(), finalize, nullptr, nullptr), "").ok()) {
    return false;
  }
  data.release();  // the function's finalizer owns it now
  return true;
}

}  // namespace argline::addon
