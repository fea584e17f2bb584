#!/usr/bin/env bash
# A break (Ctrl+C or SIGINT) with a slot change not saved keeps it as a
# hang-up does, in kor.exe.unsaved.txt, on every screen: the editor, a
# prompt, the weapon list, the viewer, the menu, and the note that the
# terminal is too small (at 80 x 23). The break's screen says where it went,
# and the command that applies it from where koredit was started (the game
# folder was given as a full path), before the key that ends the run;
# kor.exe and WEAP.DB stay as they were,
# the status is 1 and the terminal is given back. With nothing unsaved a
# break writes nothing.
# shellcheck source=changed_screens.sh
source "$(dirname "$0")/changed_screens.sh" "$@"

NAME=$UNSAVED_NAME

# Every key here is followed by a wait for what it does: no pause after it.
keys() { "${TMUX_CMD[@]}" send-keys -t e2e "$@"; }
type_text() { "${TMUX_CMD[@]}" send-keys -t e2e -l -- "$1"; }
KEPT="Your 1 slot change is kept in $GAME/$NAME; apply it with: koredit --import $GAME/$NAME $GAME"

while read -r screen how; do
  what="a break ($how) at the $screen"
  make_game
  start_koredit_watched
  change_a_slot
  "reach_$screen"
  if [ "$how" = INT ]; then send_signal INT; else keys C-c; fi
  wait_for_words "Hit any key to return to system"
  screen_words | grep -qF "$KEPT" || screen_joined | grep -qF "$KEPT" || fail "$what: the screen does not say where the change went"
  [ -f "$GAME/$NAME" ] || fail "$what: no $NAME before the key"
  keys x
  wait_exit
  expect_ending "exit 1"
  assert_terminal_restored
  [ "$(cat "$WORK/stderr")" = "koredit: *Break*
koredit: the unsaved slot changes are in $GAME/$NAME; apply them with: koredit --import $GAME/$NAME $GAME" ] ||
    fail "$what: stderr: $(cat "$WORK/stderr")"
  cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "$what: kor.exe written"
  cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "$what: WEAP.DB written"
  (cd "$GAME" && "$KOREDIT" --import "$NAME" --dry-run </dev/null >"$WORK/out" 2>"$WORK/err") || fail "$what: --import: $(cat "$WORK/err")"
  grep -c '^Apache 1: ' "$WORK/out" | grep -qx 1 || fail "$what: the kept file: $(cat "$WORK/out")"
  [ "$(grep -c ' -> ' "$WORK/out")" = 1 ] || fail "$what: the kept file: $(cat "$WORK/out")"
  end_run
done <<'CASES'
editor C-c
prompt INT
picker C-c
viewer INT
menu C-c
size_note C-c
CASES

# Nothing unsaved: the break writes nothing, at the menu and at the note.
for screen in menu size_note; do
  make_game
  record_files
  start_koredit_watched
  wait_for "Enter Choice"
  if [ "$screen" = size_note ]; then
    resize_window 80 23
    wait_for "press Ctrl+C to quit."
    ! screen_words | grep -qF "Ctrl+C keeps" || fail "the note speaks of changes there are none of"
  fi
  keys C-c
  [ "$screen" = size_note ] || { wait_for "Hit any key to return to system"; keys x; }
  wait_exit
  expect_ending "exit 1"
  grep -qxF "koredit: *Break*" "$WORK/stderr" || fail "no change, $screen: stderr: $(cat "$WORK/stderr")"
  ! grep -qF unsaved "$WORK/stderr" || fail "no change, $screen: stderr: $(cat "$WORK/stderr")"
  assert_terminal_restored
  assert_nothing_written
  end_run
done
echo "break keeps edits end-to-end: passed"
