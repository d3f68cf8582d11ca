#!/usr/bin/env bash
# Installs, from Debian's packages, what the fuzzer and the sanitizer build
# need when it is missing: clang and its runtime libraries (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer).
set -euo pipefail

missing=()
command -v clang++ >/dev/null 2>&1 || missing+=(clang)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || missing+=(libclang-rt-14-dev)
((${#missing[@]} == 0)) && exit 0

echo "Installing ${missing[*]} from Debian's packages"
as_root=()
[[ "$(id -u)" == 0 ]] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
