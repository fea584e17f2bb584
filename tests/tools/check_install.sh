#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands where; then
# builds the Debian package and checks its contents.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
prefix=$scratch/prefix
[ -x "$prefix/bin/koredit" ] || fail "bin/koredit missing or not executable"
"$prefix/bin/koredit" --version | grep -qx "koredit [0-9.]*" || fail "installed koredit --version"
cmp -s "$prefix/share/man/man1/koredit.1" "$source/docs/koredit.1" || fail "share/man/man1/koredit.1"
cmp -s "$prefix/share/doc/koredit/README.DOC" "$source/docs/README.DOC" || fail "share/doc/koredit/README.DOC"
extra=$(cd "$prefix" && find . -type f | sort | grep -v -x -e ./bin/koredit -e ./share/man/man1/koredit.1 -e ./share/doc/koredit/README.DOC || true)
[ -z "$extra" ] || fail "unexpected installed files: $extra"
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man -l "$prefix/share/man/man1/koredit.1" 2>/dev/null | grep -q "EXIT STATUS" || fail "man cannot show the page"
fi

if command -v dpkg-deb >/dev/null 2>&1; then
  (cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/deb" >/dev/null)
  deb=$(ls "$scratch"/deb/*.deb)
  contents=$(dpkg-deb -c "$deb")
  for f in ./usr/bin/koredit ./usr/share/man/man1/koredit.1 ./usr/share/doc/koredit/README.DOC; do
    grep -q " $f\$" <<<"$contents" || fail "$f not in $(basename "$deb")"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = koredit ] || fail "package name"
  dpkg-deb -f "$deb" Depends | grep -q libncursesw || fail "package does not depend on ncursesw"
fi
echo "install and package checked"
