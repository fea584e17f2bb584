#!/usr/bin/env bash
# Checks for what koredit's build and tests need, installs what is missing
# with apt-get when run as root, and otherwise prints the command to run.
set -euo pipefail

missing=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

have_cmd cmake || missing+=(cmake)
have_cmd g++ || missing+=(g++)
have_cmd make || missing+=(make)
have_cmd tmux || missing+=(tmux)
have_cmd python3 || missing+=(python3)   # the end-to-end tests read files with it
have_cmd ninja || missing+=(ninja-build)
# The end-to-end tests run koredit under a file-size limit and as another user.
{ have_cmd prlimit && have_cmd setpriv; } || missing+=(util-linux)
if ! have_pkg libncurses-dev && ! have_pkg libncursesw5-dev; then missing+=(libncurses-dev); fi
if ! have_pkg libgtest-dev && [ ! -f /usr/include/gtest/gtest.h ]; then missing+=(libgtest-dev); fi
# The fuzz targets: clang with its libFuzzer and sanitizer runtimes, and the
# symbolizer that puts file and line into a sanitizer report.
have_cmd clang++ || missing+=(clang)
fuzzer_runtime() {
  have_cmd clang++ && compgen -G "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-*.a" >/dev/null
}
fuzzer_runtime || missing+=(libclang-rt-dev)
have_cmd llvm-symbolizer || missing+=(llvm)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ] && have_cmd apt-get; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "koredit needs: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
