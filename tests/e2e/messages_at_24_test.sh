#!/usr/bin/env bash
# At 80 x 24, messages stay whole on the rows their screen gives them: the
# R and S prompts' "Redo from start" moves up only the prompt's rows (the
# editor's header stays on row 1), and in a read-only folder what W and L
# say when they fail wraps at blanks into the rows under the editor's help
# block and under the menu's W and L, every word readable.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

WINDOW_ROWS=24

# Rows FIRST to LAST joined by blanks, each without its trailing blanks.
rows_joined() { screen_text | sed -n "$1,$2p" | sed 's/ *$//' | paste -sd ' '; }
header_stays() {
  row_shows 1 "Helicopter:[2] Black Hawk" || fail "$1: the header left row 1: $(row 1)"
  row_shows 2 "≡≡≡≡≡≡≡≡≡≡" || fail "$1: the header's rule left row 2: $(row 2)"
}

# 1. The R and S prompts refuse twice, on the Black Hawk, whose help block
# ends on row 22.
start_at_menu
keys Enter
wait_for "Helicopter:[1] Apache"
keys +
wait_for "Helicopter:[2] Black Hawk"
for prompt in r s; do
  keys "$prompt"
  wait_for "):?"
  type_text "1,2"
  keys Enter
  wait_for "Redo from start"
  header_stays "the first refusal of $prompt"
  [ "$(row 23)" = "Redo from start" ] || fail "$prompt: row 23 is '$(row 23)'"
  row_is 24 "?" || fail "$prompt: the question again is not on row 24: '$(row 24)'"
  type_text "3,4"
  keys Enter
  wait_for "? 3,4"
  header_stays "the second refusal of $prompt"
  [ "$(rows_joined 20 24)" = "$(rows_joined 20 20) Redo from start ? 3,4 Redo from start ?" ] ||
    fail "$prompt: the prompt's rows: $(rows_joined 20 24)"
  type_text 7
  keys Enter
  wait_gone "Redo from start"
  header_stays "the answer to $prompt"
done
[ "$(row 5 | awk '{print $3, $4}')" = "7 7" ] || fail "the answers were not stored: $(row 5)"
keys Escape
wait_for "Enter Choice"
quit_without_saving
end_run

# 2. W and L failing in a read-only folder (a read-only bind mount, in a
# mount namespace of its own).
# shellcheck source=read_only_mount.sh
source "$(dirname "$0")/read_only_mount.sh"
if ! user_namespaces; then
  echo "messages at 80 x 24 end-to-end: passed (no user namespaces here: the read-only folder was not tried)"
  exit 0
fi
WRITE_FAILED="Nothing written: Path/File access error: kor.exe.loadout.txt (Read-only file system)"
make_game
mkdir "$GAME/a folder named as a loadout file.txt"
read_only_launch "$GAME"
start_koredit_watched
wait_for "Enter Choice"
keys W
wait_for "Write the loadout to: kor.exe.loadout.txt"
keys Enter
wait_for "Read-only file"
[ "$(rows_joined 21 22)" = "$WRITE_FAILED" ] || fail "the menu's W: $(rows_joined 21 22)"
row_is 19 "[W]     = Write Loadout File" || fail "the menu's W went over row 19"
keys Enter
wait_for "Helicopter:[1] Apache"
keys w
wait_for "Write the loadout to: kor.exe.loadout.txt"
keys Enter
wait_for "Read-only file"
[ "$(rows_joined 23 24)" = "$WRITE_FAILED" ] || fail "the editor's W: $(rows_joined 23 24)"
row_shows 1 "Helicopter:[1] Apache" || fail "the editor's W moved the header: $(row 1)"
keys l
wait_for "Load the loadout file:"
keys C-y
type_text "a folder named as a loadout file.txt"
keys Enter
wait_for "Nothing loaded"
[ "$(rows_joined 23 24)" = "Nothing loaded: Path/File access error: a folder named as a loadout file.txt (Is a directory)" ] ||
  fail "the editor's L: $(rows_joined 23 24)"
keys Escape
wait_for "Enter Choice"
quit_without_saving
expect_ending "exit 0"
LAUNCH_PREFIX=()
end_run
echo "messages at 80 x 24 end-to-end: passed"
