# Cross-compiles to WebAssembly (wasm32-wasi) with Debian's clang and its
# wasm32 sysroot: wasi-libc, libc++, libc++abi and the compiler runtime.
#   cmake -S wasm -B build/wasm --toolchain cmake/toolchains/wasm32-wasi.cmake
# Generic: CMake has no platform file for WASI, and needs none here.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(ARGLINE_WASM_CLANG_SUFFIX "-14" CACHE STRING "Version suffix of clang and its tools")
set(CMAKE_C_COMPILER "clang${ARGLINE_WASM_CLANG_SUFFIX}")
set(CMAKE_CXX_COMPILER "clang++${ARGLINE_WASM_CLANG_SUFFIX}")
set(CMAKE_AR "llvm-ar${ARGLINE_WASM_CLANG_SUFFIX}" CACHE FILEPATH "")
set(CMAKE_RANLIB "llvm-ranlib${ARGLINE_WASM_CLANG_SUFFIX}" CACHE FILEPATH "")
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# Debian installs the wasm32 headers and libraries under /usr
# (include/wasm32-wasi, lib/wasm32-wasi), which clang finds from this root.
set(CMAKE_SYSROOT /usr CACHE PATH "Root holding include/wasm32-wasi and lib/wasm32-wasi")

# Linking a test executable needs a main; a static library does not.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# LLVM 14's wasm32 libc++abi cannot throw.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
