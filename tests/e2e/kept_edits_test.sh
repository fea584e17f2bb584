#!/usr/bin/env bash
# Renames are edits like slot changes, and kept edits are never lost, at
# 80 x 24 in a DOS folder (KOR.EXE) named as "game/cwd" from the folder
# koredit is started in. A slot change and a rename are counted on the
# menu and named in the Esc confirmation; a break keeps both in
# KOR.EXE.unsaved.txt, which holds them alone (checked byte for byte), and
# the break's screen and standard error give the command that applies it
# from where koredit was started, which works there. A second run's break
# keeps its own edits beside the first file, never over it. The next start
# names both; L loads the newest, then the other; Q S saves them, removes
# both files and says so, and the start after that has no note. A W or L
# name starting with ~/ is in the home folder.
WINDOW_ROWS=24
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"
# shellcheck source=list_steps.sh
source "$(dirname "$0")/list_steps.sh"

GAME=$WORK/game/cwd
mkdir -p "$WORK/game"
FIRST=KOR.EXE.unsaved.txt
SECOND=KOR.EXE.unsaved-1.txt
export HOME=$WORK/home
export XDG_STATE_HOME=$WORK/state
mkdir -p "$HOME"

# koredit started from $WORK on the folder game/cwd, as a player types it.
start_from_parent() {
  SCREEN_BEFORE_KEYS=""
  rm -f "$WORK/status" "$WORK/stty."*
  "${TMUX_CMD[@]}" new-session -d -s e2e -x "$WINDOW_COLS" -y "$WINDOW_ROWS" \
    "cd '$WORK'; stty -g > '$WORK/stty.before'; TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 '$KOREDIT' game/cwd 2> '$WORK/stderr'; echo \$? > '$WORK/status'; stty -g > '$WORK/stty.after'; sleep 30"
  "${TMUX_CMD[@]}" set-option -t e2e -g escape-time 0 >/dev/null
  wait_for "Enter Choice"
}
stop_server() { "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true; }

# The rows from 12 on, joined as words.
note_rows() { screen_text | sed -n '12,18p' | tr '\n' ' ' | tr -s ' ' | sed 's/ $//'; }

# In the editor, slot ROW of the Apache stepped to the next weapon with
# Right; back at the menu.
edit_slot() {
  keys Enter
  wait_for "Helicopter:[1] Apache"
  local i
  for ((i = 1; i < $1; i++)); do keys Down; done
  keys_taken Right
  keys Escape
  wait_for "Enter Choice"
}

make_game
mv "$GAME/kor.exe" "$GAME/KOR.EXE"
cp "$GAME/KOR.EXE" "$WORK/kor.orig"
TODAY=$(date +%F)

# --- Run 1: Apache 1 stepped, weapon 1 renamed, Ctrl+C ---------------------
start_from_parent
edit_slot 1
rename_weapon_1 "Hydra 70"
row_is 23 "1 slot and 1 rename changed; Q S saves them, Esc Q only the rename" || fail "the count: $(row 23)"
keys Escape
wait_for "Q=quit, Anything else goes to main menu."
row_is 13 "The 1 slot change will be lost; the 1 rename is written to WEAP.DB." || fail "Esc's line: $(row 13)"
keys x
wait_for "Enter Choice"
keys C-c
wait_for "Hit any key to return to system"
COMMAND="koredit --import game/cwd/$FIRST game/cwd"
screen_words | grep -qF "Your 1 slot change and 1 rename are kept in game/cwd/$FIRST; apply them with: $COMMAND" ||
  screen_joined | grep -qF "apply them with: $COMMAND" || fail "the break's screen: $(screen_words)"
keys x
wait_exit
[ "$(exit_status)" = 1 ] || fail "the break's status: $(exit_status)"
assert_terminal_restored
[ "$(cat "$WORK/stderr")" = "koredit: *Break*
koredit: the unsaved slot changes and renames are in game/cwd/$FIRST; apply them with: $COMMAND" ] ||
  fail "run 1: stderr: $(cat "$WORK/stderr")"
cmp -s "$GAME/KOR.EXE" "$WORK/kor.orig" || fail "run 1: KOR.EXE written"
cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "run 1: WEAP.DB written"
cat >"$WORK/first.expected" <<EOF
# koredit loadout 1
# Unsaved slot changes, kept when koredit was ended; apply them with: koredit --import $FIRST
# from KOR.EXE, $TODAY

[Apache]
1   weapon 11    rounds 1200    shots 10   # 20 mm Chain Gun (KOR)

[Names]
weapon 1     "Hydra 70"
EOF
cmp -s "$GAME/$FIRST" "$WORK/first.expected" || { diff "$WORK/first.expected" "$GAME/$FIRST" >&2; fail "the kept file"; }
cp "$GAME/$FIRST" "$WORK/first.kept"
stop_server

# --- Run 2: Apache 3 stepped, Ctrl+C: beside the first file, not over it ---
start_from_parent
note_rows | grep -qF "Unsaved edits are in $FIRST: L loads them, or: $COMMAND" || fail "the note of one file: $(note_rows)"
edit_slot 3
keys C-c
wait_for "Hit any key to return to system"
keys x
wait_exit
grep -qxF "koredit: the unsaved slot changes are in game/cwd/$SECOND; apply them with: koredit --import game/cwd/$SECOND game/cwd" \
  "$WORK/stderr" || fail "run 2: stderr: $(cat "$WORK/stderr")"
cmp -s "$GAME/$FIRST" "$WORK/first.kept" || fail "the second break changed the first file"
if ! grep -q '^3   weapon' "$GAME/$SECOND" || grep -q '^1   \|Names' "$GAME/$SECOND"; then
  fail "the second file: $(cat "$GAME/$SECOND")"
fi
stop_server

# Each applies alone, from the folder koredit was started in, by the command
# said (on copies of the folder, so that both stay for the editor below).
for file in "$FIRST" "$SECOND"; do
  rm -rf "$WORK/copy" && mkdir -p "$WORK/copy" && cp -a "$GAME" "$WORK/copy/cwd"
  (cd "$WORK/copy" && "$KOREDIT" --import "cwd/$file" cwd </dev/null >"$WORK/out" 2>"$WORK/err") ||
    fail "--import cwd/$file: $(cat "$WORK/err")"
  [ "$(grep -c ' -> ' "$WORK/out")" = "$([ "$file" = "$FIRST" ] && echo 2 || echo 1)" ] || fail "--import $file: $(cat "$WORK/out")"
  grep -qx "removed $file: its edits are on disk" "$WORK/out" || fail "--import $file kept it: $(cat "$WORK/out")"
done
# The first one's command, exactly as said, from the folder it was said in.
rm -rf "$WORK/copy" && mkdir -p "$WORK/copy/game" && cp -a "$GAME" "$WORK/copy/game/cwd"
(cd "$WORK/copy" && eval "'$KOREDIT' ${COMMAND#koredit }" </dev/null >"$WORK/out" 2>"$WORK/err") || fail "the command said: $(cat "$WORK/err")"
grep -qF "weapon 1: 7.62 mm Gun (Black Hawk) -> Hydra 70" "$WORK/out" || fail "the command said: $(cat "$WORK/out")"
grep -aqx $'4576,Hydra 70\r' "$WORK/copy/game/cwd/WEAP.DB" || fail "the rename did not reach WEAP.DB"

# --- Run 3: the note names both; L loads the newest, then the other ---------
start_from_parent
note_rows | grep -qF "Unsaved edits are in $FIRST and $SECOND (the newest last): L loads the newest, or: koredit --import game/cwd/$SECOND game/cwd" ||
  fail "the note of two files: $(note_rows)"
keys l
wait_for "Load the loadout file: $SECOND"
keys Enter
wait_for_words "Loaded $SECOND: 1 slot changed from Apache 3 on"
keys l
wait_for "Load the loadout file: $FIRST"
keys Enter
wait_for_words "Loaded $FIRST: 1 slot changed from Apache 1 on and 1 weapon renamed"
# A name in the home folder, by ~/.
keys w
wait_for "Write the loadout to:"
keys C-y
# shellcheck disable=SC2088 # typed as the player types it, for koredit to read
TILDE_NAME='~/all.txt'
type_text "$TILDE_NAME"
keys Enter
wait_for "The loadout is in $TILDE_NAME"
if [ ! -f "$HOME/all.txt" ] || [ -e "$WORK/game/cwd/~" ]; then fail "$TILDE_NAME is not in the home folder"; fi
keys l
wait_for "Load the loadout file: KOR.EXE.loadout.txt"
keys C-y
type_text "$TILDE_NAME"
keys Enter
wait_for "$TILDE_NAME changes no slot and no weapon name"
keys Q
wait_for "S=Quit and Save"
keys s
wait_exit
expect_clean_end
# The line runs over three rows of the window.
screen_joined | grep -qF "koredit: KOR.EXE: 2 slots written (backup: KOR.EXE.orig); WEAP.DB saved (backup: WEAP.DB.orig); $FIRST and $SECOND removed (their edits are saved)" ||
  fail "the end line: $(screen_joined)"
[ "$(all_entries "$GAME" | LC_ALL=C sort | tr '\n' ' ')" = "KOR.EXE KOR.EXE.orig README.DOC WEAP.DB WEAP.DB.orig " ] || fail "files: $(all_entries "$GAME")"
stop_server

# --- Run 4: nothing kept, no note -------------------------------------------
start_from_parent
[ "$(note_rows)" = "" ] || fail "a note after the kept edits were saved: $(note_rows)"
quit_without_saving
expect_clean_end
echo "kept edits end-to-end: passed"
