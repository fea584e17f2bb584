#!/usr/bin/env bash
# Checks for what one use of koredit's build needs, installs what is missing
# with apt-get when run as root, and otherwise prints the command to run.
#
# Usage: install-deps.sh [build|deb|test|windows|web]
#   build    building and running koredit: make demo, make install (the default)
#   deb      the same, and what makes the Debian package's dependency list: make deb
#   windows  cross-compiling koredit.exe and packing its zip (make windows), and
#            running it and its unit tests here under wine (make test-windows):
#            MinGW-w64, wine, zip and unzip, GoogleTest's sources to build
#            for Windows, tmux and python3
#   web      building the page with Debian's emscripten (make web)
#   test     everything make test uses as well: the unit and end-to-end tests
#            (GoogleTest, tmux, python3, prlimit and setpriv, and Xvfb, xterm
#            and xdotool for a terminal window closed by its window), the fuzz targets
#            (clang, its libFuzzer runtime, llvm-symbolizer), lintian for the
#            package, man for the docs check, shellcheck, what the unit tests
#            for Windows need, and the page's tests: the web build, Debian's
#            chromium, node and npm, and the pinned driver of tests/browser
#            (npm ci), which brings no browser
set -euo pipefail

mode=${1:-build}
case $mode in
  build | deb | test | windows | web) ;;
  *)
    echo "install-deps.sh: unknown mode '$mode' (build, deb, test, windows or web)" >&2
    exit 2
    ;;
esac

missing=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# Building and running.
have_cmd cmake || missing+=(cmake)
have_cmd g++ || missing+=(g++)
have_cmd make || missing+=(make)
have_cmd gzip || missing+=(gzip)   # the man page and the changelog are installed compressed
if [ "$mode" != windows ] && [ "$mode" != web ]; then
  if ! have_pkg libncurses-dev && ! have_pkg libncursesw5-dev; then missing+=(libncurses-dev); fi
fi

# The browser build: Debian's emscripten (3.1.6, clang 14 and libc++ 14),
# which brings node and the acorn module its tools need.
if [ "$mode" = web ] || [ "$mode" = test ]; then
  have_cmd emcc || missing+=(emscripten)
  have_cmd ninja || missing+=(ninja-build)
fi

# The page's tests: Debian's chromium, headless, driven from node.
if [ "$mode" = test ]; then
  have_cmd chromium || missing+=(chromium)
  have_cmd node || missing+=(nodejs)
  have_cmd npm || missing+=(npm)
fi

# The Windows build: MinGW-w64's compiler with the posix thread model, which
# the C++ runtime's threads and mutexes need; its unit tests, with GoogleTest
# built from its sources, run under wine (64-bit: wine64).
if [ "$mode" = windows ] || [ "$mode" = test ]; then
  have_cmd x86_64-w64-mingw32-g++-posix || missing+=(g++-mingw-w64-x86-64-posix)
  have_cmd wine || missing+=(wine)
  have_pkg wine64 || missing+=(wine64)
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
fi
if [ "$mode" = windows ]; then
  have_cmd ninja || missing+=(ninja-build)
  have_cmd zip || missing+=(zip)
  have_cmd unzip || missing+=(unzip)   # the zip's test unpacks it
  # The programs end to end under wine: in tmux, their files read with python3.
  have_cmd tmux || missing+=(tmux)
  have_cmd python3 || missing+=(python3)
fi

# The package: dpkg-shlibdeps works out its dependencies.
if [ "$mode" = deb ] || [ "$mode" = test ]; then
  have_cmd dpkg-shlibdeps || missing+=(dpkg-dev)
fi

if [ "$mode" = test ]; then
  have_cmd ninja || missing+=(ninja-build)
  have_cmd tmux || missing+=(tmux)
  have_cmd python3 || missing+=(python3)   # the end-to-end tests read files with it
  # The end-to-end tests run koredit under a file-size limit and as another user.
  { have_cmd prlimit && have_cmd setpriv; } || missing+=(util-linux)
  # ... and in an xterm on a virtual X display, whose window they close.
  have_cmd Xvfb || missing+=(xvfb)
  have_cmd xterm || missing+=(xterm)
  have_cmd xdotool || missing+=(xdotool)
  if ! have_pkg libgtest-dev && [ ! -f /usr/include/gtest/gtest.h ]; then missing+=(libgtest-dev); fi
  have_cmd lintian || missing+=(lintian)
  have_cmd man || missing+=(man-db)   # the docs check reads the man page as man shows it
  have_cmd shellcheck || missing+=(shellcheck)   # every shell script is checked
  # The fuzz targets: clang with its libFuzzer and sanitizer runtimes, and
  # the symbolizer that puts file and line into a sanitizer report.
  have_cmd clang++ || missing+=(clang)
  fuzzer_runtime() {
    have_cmd clang++ && compgen -G "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-*.a" >/dev/null
  }
  fuzzer_runtime || missing+=(libclang-rt-dev)
  have_cmd llvm-symbolizer || missing+=(llvm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ] && have_cmd apt-get; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Another install may hold dpkg's lock for a while: wait for it.
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
  else
    echo "koredit needs ($mode): ${missing[*]}" >&2
    echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

# The driver of the page's tests, as its lock file pins it, installed again
# when the lock file changed; it downloads no browser (the tests use
# Debian's chromium).
if [ "$mode" = test ]; then
  browser_tests="$(cd "$(dirname "$0")/../tests/browser" && pwd)"
  installed="$browser_tests/node_modules/.package-lock.json"
  if [ ! -f "$installed" ] || [ "$browser_tests/package-lock.json" -nt "$installed" ]; then
    echo "Installing the page tests' driver (npm ci in tests/browser)"
    (cd "$browser_tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
