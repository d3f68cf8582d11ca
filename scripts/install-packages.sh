#!/usr/bin/env bash
# Installs, from Debian's packages, every tool the test command needs that a
# fresh machine lacks, and says which it installs. Nothing else is
# downloaded but npm packages.
#   cmake, make, ninja-build         the builds (CMake, and cmake-js's generator)
#   g++                              a C++20 compiler (g++ 12): the addon, the core
#   libgtest-dev                     the core's and the boundary's C++ tests (GTest)
#   clang, libclang-rt-14-dev        the fuzzer and the sanitizer build
#   g++-aarch64-linux-gnu            the linux-arm64 binary, and its sysroot
#   g++-mingw-w64-x86-64             the win32-x64 binary
#   qemu-user                        runs linux-arm64 Node.js on this machine
#   wine64                           runs win32-x64 Node.js on this machine
#   wasi-libc, libc++-dev-wasm32,
#   libc++abi-14-dev-wasm32,
#   libclang-rt-dev-wasm32           the WebAssembly build of the core
#   chromium                         the browser test of the playground
#   valgrind                         the benchmark's instruction counts
set -euo pipefail

packages=(
  cmake make ninja-build
  g++
  libgtest-dev
  clang libclang-rt-14-dev
  g++-aarch64-linux-gnu
  g++-mingw-w64-x86-64
  qemu-user
  wine64
  wasi-libc libc++-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-dev-wasm32
  chromium
  valgrind
)

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  echo "All ${#packages[@]} Debian packages the tests need are installed: ${packages[*]}"
  exit 0
fi

echo "Installing ${missing[*]} from Debian's packages"
as_root=()
[[ "$(id -u)" == 0 ]] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
