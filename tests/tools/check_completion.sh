#!/usr/bin/env bash
# Sources the bash completion script in a bash without bash-completion and
# asks it for the completions of a few command lines, as bash does on Tab;
# parses the zsh one where zsh is installed. The helicopters' names offered
# after --set are the code's, as CODE_TABLES (tests/docs/code_tables.cpp)
# prints them.
# Usage: check_completion.sh SOURCE_DIR CODE_TABLES
set -euo pipefail
export LC_ALL=C
source_dir=$1
mapfile -t helicopters < <("$2" | sed -n 's/^helicopter \(.*\) [0-9][0-9]*$/\1/p')
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir games saves
touch a.txt alpha.loadout.txt

fail() { echo "FAIL: $*" >&2; exit 1; }

# A completion function outside a completion has no compopt to call.
compopt() { :; }
# shellcheck source=/dev/null
# shellcheck source=../../completion/koredit.bash
source "$source_dir/completion/koredit.bash"
complete -p koredit | grep -q -- "-F _koredit" || fail "the script does not register _koredit for koredit"

# completions WORD... : what Tab offers for the last word, one a line, sorted.
completions() {
  COMP_WORDS=(koredit "$@")
  COMP_CWORD=$#
  COMP_LINE="koredit $*"
  COMP_POINT=${#COMP_LINE}
  _koredit
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local want=$1
  shift
  local got
  got=$(completions "$@")
  [ "$got" = "$want" ] || fail "koredit $*<Tab>: got [$got], want [$want]"
}

expect "--diff
--dry-run" --d
expect "--export" --exp
expect "--names
--no-backup" --n
expect "$(printf '%s\n' -- --against --diff --dry-run --export --force --help --import --list --names --no-backup \
  --restore --set --version | sort)" --
expect "-
a.txt
alpha.loadout.txt
games
saves" --import ""  # folders too, to go into
expect "a.txt
alpha.loadout.txt" --export a
expect "defaults" --against def
expect "a.txt" --diff --against=a.t
expect "a.txt" --diff --against = a.t
expect "\"Apache " --set a
expect "\"Black Hawk " --set '"bl'
[ "${#helicopters[@]}" -eq 4 ] || fail "the code names ${#helicopters[@]} helicopters, not 4"
expect "$(printf '"%s \n' "${helicopters[@]}" | sort)" --set ""
expect "games" --list ga
expect "games
saves" --restore ""
# The zsh script is not driven here; where zsh is installed it must at
# least parse.
if command -v zsh >/dev/null 2>&1; then
  zsh -n "$source_dir/completion/_koredit" || fail "the zsh completion does not parse"
fi
echo "bash completion checked"
