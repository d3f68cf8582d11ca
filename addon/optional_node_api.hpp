// Looking up, at run time, a Node-API function that only newer hosts have,
// so the module can use it where it exists and fall back where it does not.
// The module is built against Node-API version 1, so such a function is not
// declared to the compiler and is never bound when the module loads.
#pragma once

#include <type_traits>

namespace argline::addon {

// Any function's address, before it is given its real type.
using AnyFunction = void (*)();

// The host's function called `name` (such as
// "node_api_create_object_with_properties"), or nullptr when the host has
// none. It is searched where the Node-API functions live: the global symbols
// of the process on Linux and macOS (dlsym with RTLD_DEFAULT), the host
// executable on Windows (GetProcAddress on GetModuleHandle(NULL)). Never
// throws. A lookup searches symbol tables: do it once (a function-local
// static, or once per environment), not per call.
AnyFunction find_node_api_function(const char* name) noexcept;

// The same, typed. `Function` is the function pointer type, written out from
// the host's header, since the pinned Node-API version hides the declaration.
//
// Example:
//   using CreateObject = napi_status (*)(napi_env, napi_value prototype,
//                                        const napi_value* names,
//                                        const napi_value* values, size_t count,
//                                        napi_value* result);
//   static const auto create_object = find_optional_node_api<CreateObject>(
//       "node_api_create_object_with_properties");
//   if (create_object != nullptr) { /* one call */ } else { /* the fallback */ }
template <typename Function>
Function find_optional_node_api(const char* name) noexcept {
  static_assert(std::is_pointer_v<Function> &&
                    std::is_function_v<std::remove_pointer_t<Function>>,
                "find_optional_node_api needs a function pointer type");
  return reinterpret_cast<Function>(find_node_api_function(name));
}

}  // namespace argline::addon
