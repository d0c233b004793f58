#!/usr/bin/env bash
# Installs the Debian packages that the given build stages need, when they
# are missing. Sourced by the other scripts:  need_packages PKG...
need_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
    echo "error: missing Debian packages: ${missing[*]} (install them as root with apt-get)" >&2
    return 1
  fi
  echo "Installing ${missing[*]}" >&2
  if ! { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; } >&2; then
    echo "error: could not install ${missing[*]}" >&2
    return 1
  fi
}

# What every native build needs.
NATIVE_PACKAGES=(cmake ninja-build g++ googletest)

# What the Windows build and its tests need: the cross compiler and Wine.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 wine wine64)
# What the libFuzzer targets need: clang and its sanitizer runtimes. The
# version is the one that the fuzz preset names as its compiler
# (clang++-N), so that presets and scripts name it in one place; the
# formatter is of the same version.
CLANG_VERSION=$(sed -n 's/.*"CMAKE_CXX_COMPILER": "clang++-\([0-9]*\)".*/\1/p' \
  "$(dirname "${BASH_SOURCE[0]}")/../CMakePresets.json")
[ -n "$CLANG_VERSION" ] || { echo "error: the fuzz preset names no clang++-N compiler" >&2; exit 1; }
FUZZ_PACKAGES=("clang-$CLANG_VERSION" "libclang-rt-$CLANG_VERSION-dev")
