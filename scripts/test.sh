#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on Qt's offscreen platform.
#   scripts/test.sh [--sanitize] [ctest arguments...]
# --sanitize builds the whole suite with clang and the address, undefined-behaviour and (for the
# engine and the RTF layer) leak sanitizers into build-sanitize/, apart from the normal build.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
  shift
  bash scripts/deps.sh sanitize
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DTSLN_SANITIZE=ON >/dev/null
  cmake --build build-sanitize -j "$(nproc)"
  cd build-sanitize
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  bash scripts/deps.sh
  bash scripts/build.sh
  cd build
fi
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)" "$@"
