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
zcat "$prefix/share/man/man1/koredit.1.gz" | cmp -s - "$source/docs/koredit.1" || fail "share/man/man1/koredit.1.gz"
cmp -s "$prefix/share/koredit/README.DOC" "$source/docs/README.DOC" || fail "share/koredit/README.DOC"
cmp -s "$prefix/share/doc/koredit/copyright" "$source/docs/copyright" || fail "share/doc/koredit/copyright"
zcat "$prefix/share/doc/koredit/changelog.gz" | cmp -s - "$source/docs/changelog" || fail "share/doc/koredit/changelog.gz"
cmp -s "$prefix/share/bash-completion/completions/koredit" "$source/completion/koredit.bash" \
  || fail "share/bash-completion/completions/koredit"
# zsh looks in site-functions outside /usr, and the package's in vendor-completions.
cmp -s "$prefix/share/zsh/site-functions/_koredit" "$source/completion/_koredit" || fail "share/zsh/site-functions/_koredit"
installed=(./bin/koredit ./share/man/man1/koredit.1.gz ./share/koredit/README.DOC ./share/doc/koredit/copyright
           ./share/doc/koredit/changelog.gz ./share/bash-completion/completions/koredit
           ./share/zsh/site-functions/_koredit)
extra=$(cd "$prefix" && { find . -type f | sort | grep -v -x "${installed[@]/#/-e}" || true; })
[ -z "$extra" ] || fail "unexpected installed files: $extra"
# The installed bash completion, as bash-completion loads it, completes the verbs.
words=$(bash --norc -c 'compopt() { :; }; source "$1"; COMP_WORDS=(koredit --res); COMP_CWORD=1; _koredit; echo "${COMPREPLY[*]}"' \
  _ "$prefix/share/bash-completion/completions/koredit")
[ "$words" = "--restore" ] || fail "the installed bash completion offers [$words] for --res"
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man -l "$prefix/share/man/man1/koredit.1.gz" 2>/dev/null | grep -q "EXIT STATUS" || fail "man cannot show the page"
fi

if command -v dpkg-deb >/dev/null 2>&1; then
  (cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/deb" >/dev/null)
  deb=$(ls "$scratch"/deb/*.deb)
  contents=$(dpkg-deb -c "$deb")
  for f in "${installed[@]/site-functions/vendor-completions}"; do
    f=./usr/${f#./}
    grep -q " $f\$" <<<"$contents" || fail "$f not in $(basename "$deb")"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = koredit ] || fail "package name"
  dpkg-deb -f "$deb" Depends | grep -q libncursesw || fail "package does not depend on ncursesw"
fi
echo "install and package checked"
