#!/usr/bin/env bash
# Installs the Debian packages Tessaline builds, runs and tests with.
#   scripts/deps.sh [sanitize]
# "sanitize" adds the compiler and runtimes of the sanitizer and fuzz builds (scripts/test.sh
# --sanitize, scripts/fuzz.sh); the normal build does not need them.
# Idempotent: the package lists are refreshed only when something is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev sqlite3
  libjpeg62-turbo-dev
  fonts-liberation2 fonts-dejavu-core
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  poppler-utils xvfb xauth
  desktop-file-utils appstream
  libreoffice-writer-nogui
)
if [ "${1:-}" = "sanitize" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
