#!/usr/bin/env bash
# A break in a game folder that refuses the kept edits, at 80 x 24 (a folder
# of another user, run as an ordinary user): the slot change and the rename
# go to the state folder of the user koredit runs as ($XDG_STATE_HOME, here
# a folder of the test's own), under a name made of the game folder's whole
# path, made for that user alone; the break's screen and standard error
# give the command that applies them; nothing is written in the game folder.
# The next start there names the file; a game folder of the same name
# elsewhere does not see it. With the folder writable again, L loads it,
# Q S saves it, and the file goes from the state folder.
WINDOW_ROWS=24
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"
# shellcheck source=list_steps.sh
source "$(dirname "$0")/list_steps.sh"

export XDG_STATE_HOME=$WORK/state
STATE=$XDG_STATE_HOME/koredit
mkdir -p "$XDG_STATE_HOME"
run_as_an_ordinary_user
[ "$(id -u)" != 0 ] || chown 65534:65534 "$XDG_STATE_HOME"

# The state folder's name for the game folder's kept edits, as koredit makes
# it: the folder's own name, a hash (FNV-1a) of its whole path, the game
# file's name.
stem_of() {
  python3 -c '
import os, sys
path = sys.argv[1].encode()
h = 14695981039346656037
for b in path:
    h = ((h ^ b) * 1099511628211) % 2**64
print("%s-%016x.kor.exe" % (os.path.basename(sys.argv[1]), h))' "$1"
}
KEPT=$STATE/$(stem_of "$GAME").unsaved.txt
note_words() { screen_text | sed -n '12,18p' | tr '\n' ' ' | tr -s ' '; }

make_game
seal_game_folder
start_koredit_watched
wait_for "Enter Choice"
step_apache_1
rename_weapon_1 "Hydra 70"
keys C-c
wait_for "Hit any key to return to system"
COMMAND="koredit --import $KEPT $GAME"
screen_joined | tr -d ' ' | grep -qF "$(echo "Your1slotchangeand1renamearekeptin$KEPT;applythemwith:$COMMAND" | tr -d ' ')" ||
  fail "the break's screen: $(screen_words)"
keys x
wait_exit
expect_ending "exit 1"
assert_terminal_restored
grep -qF "koredit: the unsaved slot changes and renames are in $KEPT (the game folder refused them: " "$WORK/stderr" ||
  fail "stderr: $(cat "$WORK/stderr")"
grep -qF "); apply them with: $COMMAND" "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr")"
assert_nothing_written
[ "$(entries "$STATE" | tr '\n' ' ')" = "$(basename "$KEPT") " ] || fail "the state folder: $(entries "$STATE")"
[ "$(stat -c %a "$STATE") $(stat -c %a "$KEPT")" = "700 600" ] || fail "the state folder is not the user's alone"
grep -q '^1   weapon 11    rounds 1200    shots 10' "$KEPT" || fail "the kept file: $(cat "$KEPT")"
grep -qxF 'weapon 1     "Hydra 70"' "$KEPT" || fail "the kept file: $(cat "$KEPT")"
next_run

# The next start in that folder names the file.
start_koredit_watched
wait_for "Enter Choice"
note_words | tr -d ' ' | grep -qF "$(echo "Unsaved edits are in $KEPT: L loads them, or: $COMMAND" | tr -d ' ')" ||
  fail "the note at the next start: $(note_words)"
quit_without_saving
expect_clean_end
assert_nothing_written

# A game folder of the same name elsewhere shares no file with it.
OTHER=$WORK/elsewhere/game
mkdir -p "$WORK/elsewhere"
"$MAKE_DEMO" "$OTHER" "$SOURCE_DIR/docs/README.DOC" >/dev/null
saved_game=$GAME
GAME=$OTHER
next_run
start_koredit_watched
wait_for "Enter Choice"
! note_words | grep -qF "Unsaved edits" || fail "another folder of the same name sees the kept edits: $(note_words)"
quit_without_saving
GAME=$saved_game

# Writable again, by the same user (whose state folder it is): L offers
# the file, Q S saves it, and it goes.
next_run
chmod 755 "$GAME"
chmod 644 "$GAME/WEAP.DB" "$GAME/kor.exe"
[ "$(id -u)" != 0 ] || chown -R 65534:65534 "$GAME"
start_koredit_watched
wait_for "Enter Choice"
keys l
wait_for "Load the loadout file: $(basename "$KEPT")"
keys Enter
wait_for "Loaded $(basename "$KEPT"): 1 slot changed"
row_is 23 "1 slot and 1 rename changed; Q S saves them, Esc Q only the rename" || fail "what L loaded: $(row 23)"
quit_and_save
expect_clean_end
[ ! -e "$KEPT" ] || fail "the kept file stayed in the state folder once saved"
grep -aqx $'4576,Hydra 70\r' "$GAME/WEAP.DB" || fail "the rename was not saved"
echo "state folder break end-to-end: passed"
