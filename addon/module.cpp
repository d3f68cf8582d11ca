// The module's face to Node.js: the export table, registration and the entry
// of `parser` (text, config). Reads, calls the core once, builds the result.

#include <node_api.h>

#include <array>
#include <new>
#include <string>
#include <utility>

#include "argline/run_parser.hpp"
#include "build_result.hpp"
#include "read_config.hpp"
#include "read_text.hpp"
#include "report_error.hpp"

namespace argline::addon {
namespace {

struct ExportEntry {
  std::string_view name;
  Result<napi_value> (*create)(napi_env);
};

Result<napi_value> run_call(napi_env env, napi_callback_info info) {
  std::size_t argc = 2;
  std::array<napi_value, 2> argv{nullptr, nullptr};
  napi_value receiver = nullptr;
  const napi_status status =
      napi_get_cb_info(env, info, &argc, argv.data(), &receiver, nullptr);
  if (status != napi_ok) {
    return CallError(status, "Failed to initialize napi function call.");
  }

  auto text = read_text(env, argv[0]);
  if (!text.ok()) return std::move(text.error());
  auto config = read_parser_config(env, argv[1]);
  if (!config.ok()) return std::move(config.error());
  return build_result_object(
      env, run_parser(std::move(text.value()), std::move(config.value())));
}

napi_value parser_entry(napi_env env, napi_callback_info info) {
  // No C++ exception may cross into Node.js; the only one possible here is
  // running out of memory.
  try {
    auto result = run_call(env, info);
    if (result.ok()) return result.value();
    report_call_error(env, std::move(result.error()));
  } catch (const std::bad_alloc&) {
    report_call_error(env, CallError(napi_generic_failure, "Out of memory"));
  }
  return nullptr;
}

Result<napi_value> create_parser_function(napi_env env) {
  constexpr std::string_view kName = "parser";
  return napi_call<napi_value>(
      [&](napi_value* out) {
        return napi_create_function(env, kName.data(), kName.size(), parser_entry,
                                    nullptr, out);
      },
      "Failed to register function `parser`");
}

// Fixed when the shared object is loaded, before any environment registers;
// only ever read afterwards, so environments on several threads may share it.
constexpr std::array<ExportEntry, 1> kExports{{{"parser", create_parser_function}}};

void register_export(napi_env env, napi_value exports, const ExportEntry& entry) {
  auto function = entry.create(env);
  if (!function.ok()) {
    report_call_error(env, std::move(function.error()));
    return;
  }
  const std::string name(entry.name);
  const napi_status status =
      napi_set_named_property(env, exports, name.c_str(), function.value());
  if (status != napi_ok) {
    report_call_error(env, CallError(status, "Failed to register export `" + name + "`"));
  }
}

}  // namespace
}  // namespace argline::addon

extern "C" {

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  try {
    for (const auto& entry : argline::addon::kExports) {
      argline::addon::register_export(env, exports, entry);
    }
  } catch (const std::bad_alloc&) {
    argline::addon::report_call_error(
        env, argline::addon::CallError(napi_generic_failure, "Out of memory"));
  }
  return exports;
}

// Tells the host which Node-API version the module was built against, so a
// host never applies the semantics of a newer version to it.
NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1(void) {
  return NAPI_VERSION;
}

}  // extern "C"
