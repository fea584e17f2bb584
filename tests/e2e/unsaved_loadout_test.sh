#!/usr/bin/env bash
# A hang-up or SIGTERM with slot changes not saved: koredit ends by the
# signal with the terminal given back, leaves kor.exe and WEAP.DB as they
# were, and keeps the changes in kor.exe.unsaved.txt, which
# `koredit --import` applies (the command said names the file and the
# folder as given, here a full path). The next start tells of it on the
# menu from row 12 until the first key.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

NAME=kor.exe.unsaved.txt
NOTE="Unsaved edits are in $NAME: L loads them, or: koredit --import $GAME/$NAME $GAME"
# The menu's rows from 12, joined as words.
note_rows() { screen_text | sed -n '12,15p' | tr '\n' ' ' | tr -s ' ' | sed 's/ $//'; }

while read -r sig screen; do
  what="SIG$sig at the $screen"
  make_game
  zero_slot_records
  start_koredit_watched
  wait_for "Enter Choice"
  keys_taken r
  if [ "$screen" = editor ]; then
    keys Enter
    wait_for "Helicopter:[1] Apache"
  fi
  send_signal "$sig"
  wait_exit
  expect_ending "signal $(kill -l "$sig")"
  assert_terminal_restored
  cmp -s "$GAME/kor.exe" "$WORK/kor.zeroed" || fail "$what: kor.exe written"
  cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "$what: WEAP.DB written"
  [ "$(all_entries "$GAME" | tr '\n' ' ')" = "README.DOC WEAP.DB kor.exe $NAME " ] || fail "$what: files: $(all_entries "$GAME")"
  grep -qxF "koredit: the unsaved slot changes are in $GAME/$NAME; apply them with: koredit --import $GAME/$NAME $GAME" "$WORK/stderr" ||
    fail "$what: stderr: $(cat "$WORK/stderr")"
  next_run

  # The next start, before the import.
  start_koredit
  wait_for "Enter Choice"
  [ "$(note_rows)" = "$NOTE" ] || fail "$what: rows 12 on: $(note_rows)"
  keys x
  poll row_is 12 "" || fail "$what: the note stayed after a key"
  quit_without_saving
  expect_clean_end

  # The file applied: the defaults that R put in memory, byte for byte.
  (cd "$GAME" && "$KOREDIT" --import "$NAME" </dev/null >"$WORK/out" 2>"$WORK/err") || fail "$what: --import: $(cat "$WORK/err")"
  cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "$what: the import did not give the loadout back"
  end_run
done <<'CASES'
HUP menu
TERM editor
CASES
echo "unsaved loadout end-to-end: passed"
