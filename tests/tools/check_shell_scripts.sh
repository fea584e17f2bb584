#!/usr/bin/env bash
# Runs shellcheck over every shell script of the source tree (the *.sh and
# *.bash files and those whose first line starts a shell) and fails on any
# finding. The scripts are the tracked files in a git checkout, else all
# files outside .git and the build folders.
# Usage: check_shell_scripts.sh SOURCE_DIR
set -euo pipefail
cd "$1"
command -v shellcheck >/dev/null || { echo "shellcheck is not installed (scripts/install-deps.sh test installs it)" >&2; exit 1; }

candidates=()
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' candidates < <(git ls-files -z)
else
  mapfile -d '' candidates < <(find . \( -name .git -o -path './build*' \) -prune -o -type f -printf '%P\0')
fi

scripts=()
for file in "${candidates[@]}"; do
  [ -f "$file" ] || continue
  case $file in
    *.sh | *.bash) scripts+=("$file") ;;
    *) if head -n 1 -- "$file" | grep -q '^#!.*sh'; then scripts+=("$file"); fi ;;
  esac
done
[ ${#scripts[@]} -gt 0 ] || { echo "no shell script found in $PWD" >&2; exit 1; }

shellcheck -- "${scripts[@]}"
echo "${#scripts[@]} shell scripts checked"
