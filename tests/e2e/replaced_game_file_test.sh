#!/usr/bin/env bash
# A save that cannot succeed in the run leaves the edits kept, at 80 x 24:
# with a slot changed, kor.exe is replaced from another shell; Q S says
# "another file was put in its place" and offers Q, which keeps the edits
# (as a break does), and W; every retry fails the same way; W writes the
# loadout to a file and asks again; Q ends with status 1, the reason and
# where the edits went on standard error, and the file kept applies with
# the command said.
WINDOW_ROWS=24
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"
# shellcheck source=list_steps.sh
source "$(dirname "$0")/list_steps.sh"

export XDG_STATE_HOME=$WORK/state
NAME=kor.exe.unsaved.txt
FAILURE="kor.exe changed since koredit started: another file was put in its place"
CHOICE="W=write them to a loadout file first, Anything else goes to main menu."
FAILED_SAVE_PROMPT="Q=quit, your edits are kept in $NAME"

make_game
start_koredit_watched
wait_for "Enter Choice"
step_apache_1
# Another program puts a copy in kor.exe's place.
cp "$GAME/kor.exe" "$WORK/kor.copy"
mv "$WORK/kor.copy" "$GAME/kor.exe"
cp "$GAME/kor.exe" "$WORK/kor.replaced"

for try in 1 2; do
  keys Q
  wait_for "S=Quit and Save"
  keys s
  wait_for_choice "$FAILURE"
  screen_text | grep -qxF "$CHOICE" || fail "try $try: no W: $(screen_text)"
  [ "$try" = 2 ] || { keys x; wait_for "Enter Choice"; }
done
keys w
wait_for "Write the loadout to: kor.exe.loadout.txt"
keys Enter
wait_for "The loadout is in kor.exe.loadout.txt"
screen_words | grep -qF -- "$FAILED_SAVE_PROMPT" || fail "the choice is gone after W"
keys q
wait_exit
expect_ending "exit 1"
assert_terminal_restored
[ "$(cat "$WORK/stderr")" = "koredit: kor.exe was not saved: $FAILURE
koredit: the unsaved slot changes are in $GAME/$NAME; apply them with: koredit --import $GAME/$NAME $GAME" ] ||
  fail "stderr: $(cat "$WORK/stderr")"
cmp -s "$GAME/kor.exe" "$WORK/kor.replaced" || fail "the file put in kor.exe's place was written"
[ "$(all_entries "$GAME" | LC_ALL=C sort | tr '\n' ' ')" = "README.DOC WEAP.DB kor.exe kor.exe.loadout.txt $NAME " ] ||
  fail "files: $(all_entries "$GAME")"
grep -q '^1   weapon 11    rounds 1200    shots 10' "$GAME/kor.exe.loadout.txt" || fail "W's file"

# The kept edit, applied from the folder koredit was started in.
(cd "$WORK" && "$KOREDIT" --import "$GAME/$NAME" "$GAME" </dev/null >"$WORK/out" 2>"$WORK/err") || fail "--import: $(cat "$WORK/err")"
[ "$(head -1 "$WORK/out")" = "Apache 1: 4972 1200 10 (30 mm Chain Gun (Apache)) -> 5016 1200 10 (20 mm Chain Gun (KOR))" ] ||
  fail "--import: $(cat "$WORK/out")"
[ ! -e "$GAME/$NAME" ] || fail "the kept file stayed once its edit was on disk"
echo "replaced game file end-to-end: passed"
