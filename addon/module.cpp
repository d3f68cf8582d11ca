// The module's face to Node.js: the export table and registration. `parser`
// itself is made by the module's script (parser_script.cpp).

#include <node_api.h>

#include <array>
#include <span>
#include <string>

#include "parser_script.hpp"
#include "report_error.hpp"

namespace argline::addon {
namespace {

struct ExportEntry {
  std::string_view name;
  Result<napi_value> (*create)(napi_env);
};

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
    (export_record.add({"parser", make_parser}), true);

void register_export(napi_env env, napi_value exports, const ExportEntry& entry) {
  auto function = entry.create(env);
  if (!function.ok()) {
    report_call_error(env, std::move(function.error()));
    return;
  }
  const std::string name(entry.name);
  auto set = checked(napi_set_named_property(env, exports, name.c_str(), function.value()),
                     [&] { return "Failed to register export `" + name + "`"; });
  if (!set.ok()) report_call_error(env, std::move(set.error()));
}

}  // namespace
}  // namespace argline::addon

extern "C" {

NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  using namespace argline::addon;
  try {
    for (const ExportEntry& entry : export_record.entries()) {
      register_export(env, exports, entry);
    }
  } catch (...) {
    report_call_error(env, CallError(napi_generic_failure, "Out of memory"));
  }
  return exports;
}

// Tells the host which Node-API version the module was built against, so a
// host never applies the semantics of a newer version to it.
NAPI_MODULE_EXPORT int32_t node_api_module_get_api_version_v1(void) {
  return NAPI_VERSION;
}

}  // extern "C"
