#!/usr/bin/env bash
# Builds the Debian package as make deb does and holds it to lintian: no
# error and no warning.
# Usage: check_package_lintian.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

command -v lintian >/dev/null 2>&1 || { echo "FAIL: lintian is not installed (scripts/install-deps.sh test)" >&2; exit 1; }
(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/deb" >/dev/null 2>&1)
deb=$(ls "$scratch"/deb/*.deb)
status=0
report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: lintian finds errors or warnings in $(basename "$deb"):" >&2
  echo "$report" >&2
  exit 1
fi
echo "lintian: $(basename "$deb") has no error and no warning"
