// The module's face to Node.js: the export table, registration and the entry
// of `parser` (text, config). Reads, calls the core once, builds the result.

#include <node_api.h>

#include <array>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "argline/run_parser.hpp"
#include "build_result.hpp"
#include "environment.hpp"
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
  void* data = nullptr;
  const napi_status status =
      napi_get_cb_info(env, info, &argc, argv.data(), &receiver, &data);
  if (status != napi_ok) {
    return CallError(status, "Failed to initialize napi function call.");
  }
  const auto* environment = static_cast<const Environment*>(data);

  auto text = read_text(env, argv[0]);
  if (!text.ok()) return std::move(text.error());
  const FieldKeys keys = environment ? environment->field_keys(env) : FieldKeys{};
  auto config = read_parser_config(env, argv[1], keys);
  if (!config.ok()) return std::move(config.error());
  return build_result_object(
      env, run_parser(std::move(text.value()), std::move(config.value())),
      environment ? environment->result_filler(env) : nullptr);
}

// No C++ exception may cross into Node.js, where it would end the process.
// Running out of memory is the one to expect.
template <typename Body>
void without_exceptions(napi_env env, Body&& body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    report_call_error(env, CallError(napi_generic_failure, "Out of memory"));
  } catch (...) {
    report_call_error(env, CallError(napi_generic_failure, "Internal error"));
  }
}

napi_value parser_entry(napi_env env, napi_callback_info info) {
  napi_value object = nullptr;
  without_exceptions(env, [&] {
    auto result = run_call(env, info);
    if (result.ok()) {
      object = result.value();
    } else {
      report_call_error(env, std::move(result.error()));
    }
  });
  return object;
}

Result<napi_value> make_function(napi_env env, void* data) {
  constexpr std::string_view kName = "parser";
  return napi_call<napi_value>(
      [&](napi_value* out) {
        return napi_create_function(env, kName.data(), kName.size(), parser_entry, data,
                                    out);
      },
      "Failed to register function `parser`");
}

// The function carries the environment's keys and result filler as its
// callback data; should the host refuse to tie them to it, a function
// without them does the same work by name.
Result<napi_value> create_parser_function(napi_env env) {
  std::unique_ptr<Environment> environment = Environment::make(env);
  auto function = make_function(env, environment.get());
  if (!function.ok()) return function;
  if (Environment::tie(env, function.value(), std::move(environment))) return function;
  return make_function(env, nullptr);
}

// The module's exports, recorded when the shared object is loaded, before
// any environment registers; only ever read afterwards, so environments on
// several threads may share it.
class ExportRecord {
 public:
  void add(const ExportEntry& entry) noexcept {
    if (count_ < entries_.size()) entries_[count_++] = entry;
  }
  std::span<const ExportEntry> entries() const noexcept {
    return {entries_.data(), count_};
  }

 private:
  std::array<ExportEntry, 1> entries_{};
  std::size_t count_ = 0;
};

ExportRecord export_record;

// The load-time initialiser.
[[maybe_unused]] const bool parser_recorded =
    (export_record.add({"parser", create_parser_function}), true);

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
  using namespace argline::addon;
  without_exceptions(env, [&] {
    for (const ExportEntry& entry : export_record.entries()) {
      register_export(env, exports, entry);
    }
  });
  return exports;
}

// Tells the host which Node-API version the module was built against, so a
// host never applies the semantics of a newer version to it.
NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1(void) {
  return NAPI_VERSION;
}

}  // extern "C"
