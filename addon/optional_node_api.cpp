// The host lookup behind find_optional_node_api, one branch per kind of
// system.

#include "optional_node_api.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#if defined(__GLIBC__) && defined(__x86_64__)
// glibc 2.34 moved dlsym into libc under a new version; binding the original
// one keeps the module loading on the older glibc releases it supports.
__asm__(".symver dlsym,dlsym@GLIBC_2.2.5");
#elif defined(__GLIBC__) && defined(__aarch64__)
__asm__(".symver dlsym,dlsym@GLIBC_2.17");
#endif

namespace argline::addon {

AnyFunction find_node_api_function(const char* name) noexcept {
#ifdef _WIN32
  // The executable that loaded the module exports Node-API: node.exe, or an
  // embedder such as Electron, whatever its file name.
  const HMODULE host = GetModuleHandleW(nullptr);
  if (host == nullptr) return nullptr;
  return reinterpret_cast<AnyFunction>(
      reinterpret_cast<void*>(GetProcAddress(host, name)));
#else
  return reinterpret_cast<AnyFunction>(dlsym(RTLD_DEFAULT, name));
#endif
}

}  // namespace argline::addon
