// Windows only: the Node-API functions the module calls, found when the
// module loads, in the executable that loads it. An import library would bind
// them to one file name, NODE.EXE, and the module would then fail to load in
// any host with another name (Electron, a renamed node.exe); the host's own
// exports serve under any name.
//
// Every Node-API function the module calls has one line in the table below,
// with its parameters as the header declares them, and becomes a forwarder of
// the same name that calls through a pointer resolved once, when Windows
// loads the module. If the host lacks one, the load fails with a message
// naming it, rather than the first call jumping through a null pointer.
// test/consumers/platforms.test.js checks that the table names exactly the
// Node-API functions the module imports.
//
// Example: calling napi_get_property from the module takes the line
//   FUNCTION(napi_get_property,
//            (napi_env env, napi_value object, napi_value key, napi_value* result),
//            (env, object, key, result))

#include <node_api.h>
#include <windows.h>

#include <array>
#include <cstddef>
#include <string>

// FUNCTION(name, (parameters), (arguments)), in alphabetical order.
#define ARGLINE_NODE_API_FUNCTIONS(FUNCTION)                                             \
  FUNCTION(napi_call_function,                                                           \
           (napi_env env, napi_value recv, napi_value func, size_t argc,                 \
            const napi_value* argv, napi_value* result),                                 \
           (env, recv, func, argc, argv, result))                                        \
  FUNCTION(napi_create_array, (napi_env env, napi_value * result), (env, result))        \
  FUNCTION(napi_create_arraybuffer,                                                      \
           (napi_env env, size_t byte_length, void** data, napi_value* result),          \
           (env, byte_length, data, result))                                             \
  FUNCTION(napi_create_error,                                                            \
           (napi_env env, napi_value code, napi_value msg, napi_value * result),         \
           (env, code, msg, result))                                                     \
  FUNCTION(napi_create_function,                                                         \
           (napi_env env, const char* utf8name, size_t length, napi_callback cb,         \
            void* data, napi_value* result),                                             \
           (env, utf8name, length, cb, data, result))                                    \
  FUNCTION(napi_create_reference,                                                        \
           (napi_env env, napi_value value, uint32_t initial_refcount, napi_ref * result), \
           (env, value, initial_refcount, result))                                       \
  FUNCTION(napi_create_string_latin1,                                                    \
           (napi_env env, const char* str, size_t length, napi_value* result),           \
           (env, str, length, result))                                                   \
  FUNCTION(napi_create_string_utf16,                                                     \
           (napi_env env, const char16_t* str, size_t length, napi_value* result),       \
           (env, str, length, result))                                                   \
  FUNCTION(napi_create_string_utf8,                                                      \
           (napi_env env, const char* str, size_t length, napi_value* result),           \
           (env, str, length, result))                                                   \
  FUNCTION(napi_create_typedarray,                                                       \
           (napi_env env, napi_typedarray_type type, size_t length,                      \
            napi_value arraybuffer, size_t byte_offset, napi_value * result),            \
           (env, type, length, arraybuffer, byte_offset, result))                        \
  FUNCTION(napi_define_properties,                                                       \
           (napi_env env, napi_value object, size_t property_count,                      \
            const napi_property_descriptor* properties),                                 \
           (env, object, property_count, properties))                                    \
  FUNCTION(napi_delete_reference, (node_api_basic_env env, napi_ref ref), (env, ref))     \
  FUNCTION(napi_get_boolean, (napi_env env, bool value, napi_value* result),             \
           (env, value, result))                                                         \
  FUNCTION(napi_get_cb_info,                                                             \
           (napi_env env, napi_callback_info cbinfo, size_t * argc, napi_value * argv,   \
            napi_value * this_arg, void** data),                                         \
           (env, cbinfo, argc, argv, this_arg, data))                                    \
  FUNCTION(napi_get_element,                                                             \
           (napi_env env, napi_value object, uint32_t index, napi_value * result),       \
           (env, object, index, result))                                                 \
  FUNCTION(napi_get_reference_value, (napi_env env, napi_ref ref, napi_value * result),  \
           (env, ref, result))                                                           \
  FUNCTION(napi_get_typedarray_info,                                                     \
           (napi_env env, napi_value typedarray, napi_typedarray_type * type,            \
            size_t * length, void** data, napi_value* arraybuffer, size_t* byte_offset), \
           (env, typedarray, type, length, data, arraybuffer, byte_offset))              \
  FUNCTION(napi_get_null, (napi_env env, napi_value * result), (env, result))            \
  FUNCTION(napi_get_undefined, (napi_env env, napi_value * result), (env, result))       \
  FUNCTION(napi_get_value_double, (napi_env env, napi_value value, double* result),      \
           (env, value, result))                                                         \
  FUNCTION(napi_get_value_string_latin1,                                                 \
           (napi_env env, napi_value value, char* buf, size_t bufsize, size_t* result),  \
           (env, value, buf, bufsize, result))                                           \
  FUNCTION(napi_get_value_string_utf8,                                                   \
           (napi_env env, napi_value value, char* buf, size_t bufsize, size_t* result),  \
           (env, value, buf, bufsize, result))                                           \
  FUNCTION(napi_get_value_string_utf16,                                                  \
           (napi_env env, napi_value value, char16_t* buf, size_t bufsize,               \
            size_t* result),                                                             \
           (env, value, buf, bufsize, result))                                           \
  FUNCTION(napi_is_array, (napi_env env, napi_value value, bool* result),                \
           (env, value, result))                                                         \
  FUNCTION(napi_is_error, (napi_env env, napi_value value, bool* result),                \
           (env, value, result))                                                         \
  FUNCTION(napi_is_exception_pending, (napi_env env, bool* result), (env, result))       \
  FUNCTION(napi_run_script, (napi_env env, napi_value script, napi_value * result),      \
           (env, script, result))                                                        \
  FUNCTION(napi_set_named_property,                                                      \
           (napi_env env, napi_value object, const char* utf8name, napi_value value),    \
           (env, object, utf8name, value))                                               \
  FUNCTION(napi_throw, (napi_env env, napi_value error), (env, error))                   \
  FUNCTION(napi_throw_error, (napi_env env, const char* code, const char* msg),          \
           (env, code, msg))                                                             \
  FUNCTION(napi_wrap,                                                                    \
           (napi_env env, napi_value js_object, void* native_object,                     \
            node_api_basic_finalize finalize_cb, void* finalize_hint, napi_ref* result), \
           (env, js_object, native_object, finalize_cb, finalize_hint, result))

namespace argline::addon {
namespace {

#define ARGLINE_SLOT(name, parameters, arguments) slot_##name,
enum Slot : std::size_t { ARGLINE_NODE_API_FUNCTIONS(ARGLINE_SLOT) slot_count };
#undef ARGLINE_SLOT

#define ARGLINE_NAME(name, parameters, arguments) #name,
constexpr std::array<const char*, slot_count> function_names{
    ARGLINE_NODE_API_FUNCTIONS(ARGLINE_NAME)};
#undef ARGLINE_NAME

// Any function's address, before it is given its real type.
using AnyFunction = void (*)();

// Written once, while Windows loads the module and before anything can call
// it; only read afterwards, from any thread.
std::array<AnyFunction, slot_count> host_functions{};

template <typename Function>
struct ReturnOf;
template <typename Result, typename... Parameters>
struct ReturnOf<Result(Parameters...)> {
  using type = Result;
};

void report_missing(const char* name) noexcept {
  const std::string message =
      std::string("argline: this host process does not export the Node-API function ") +
      name + ", which the module needs; the module was not loaded.\n";
  OutputDebugStringA(message.c_str());
  const HANDLE error_output = GetStdHandle(STD_ERROR_HANDLE);
  if (error_output != nullptr && error_output != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(error_output, message.data(), static_cast<DWORD>(message.size()), &written,
              nullptr);
  }
}

bool resolve_host_functions() noexcept {
  // The executable that loaded the module exports Node-API: node.exe, or an
  // embedder such as Electron, whatever its file name.
  const HMODULE host = GetModuleHandleW(nullptr);
  for (std::size_t slot = 0; slot < slot_count; ++slot) {
    if (host != nullptr) {
      host_functions[slot] = reinterpret_cast<AnyFunction>(
          reinterpret_cast<void*>(GetProcAddress(host, function_names[slot])));
    }
    if (host_functions[slot] == nullptr) {
      report_missing(function_names[slot]);
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace argline::addon

extern "C" {

#define ARGLINE_FORWARDER(name, parameters, arguments)                          \
  argline::addon::ReturnOf<decltype(::name)>::type NAPI_CDECL name parameters { \
    return reinterpret_cast<decltype(&::name)>(                                 \
        argline::addon::host_functions[argline::addon::slot_##name]) arguments; \
  }
ARGLINE_NODE_API_FUNCTIONS(ARGLINE_FORWARDER)
#undef ARGLINE_FORWARDER

// Windows calls this when it loads the module, before Node.js looks up the
// entry point; returning FALSE makes the load fail, and `require` throw.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  return argline::addon::resolve_host_functions() ? TRUE : FALSE;
}

}  // extern "C"
