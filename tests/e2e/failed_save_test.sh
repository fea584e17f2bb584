#!/usr/bin/env bash
# Saves that fail under a file-size limit that ends before or inside
# kor.exe's slot area, or inside the backup. Each shows the failure, then
# "Q=quit, your edits are kept in kor.exe.unsaved.txt": another key goes
# back to the menu, Q keeps the edits and leaves with status 1, the reason
# and where the edits went on standard error and nothing on standard
# output. No record is torn, kor.exe holds its old records, no other file is
# left or written but the kept edits, and the terminal is given back. (In a
# folder where nothing may be written: read_only_save_test.sh.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

FAILED_SAVE_PROMPT="Q=quit, your edits are kept in kor.exe.unsaved.txt"
# Edits kept where the game folder refuses them stay in the run's folder.
export XDG_STATE_HOME=$WORK/state
KEPT=kor.exe.unsaved.txt

# Only the game's own files in the folder: no temporary file, no backup.
assert_only_game_files() {
  [ "$(all_entries "$GAME" | tr '\n' ' ')" = "README.DOC WEAP.DB kor.exe " ] || fail "files left: $(all_entries "$GAME")"
}

expect_failure_end() {
  wait_exit
  expect_ending "exit 1"
  grep -qxF "koredit: $1" "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr"), not 'koredit: $1'"
  assert_terminal_restored
  ! screen_text | grep -qF "koredit:" || fail "standard output: $(screen_text | grep -F koredit:)"
}

# The limit on the size of the files koredit writes: the first record, one
# inside the area, the last byte of the last record (its first four bytes
# would fit), and the backup, which is written before any record.
while IFS='|' read -r limit args failure reason; do
  what="fsize $limit $args"
  make_game
  zero_slot_records
  LAUNCH_PREFIX=(prlimit "--fsize=$limit")
  KOREDIT_ARGS=()
  [ -z "$args" ] || KOREDIT_ARGS=("$args")
  start_koredit_watched
  wait_for "Enter Choice"
  keys r
  for answer in x q; do
    keys Q
    wait_for "S=Quit and Save"
    keys s
    wait_for_choice "$failure"
    assert_records_whole "$WORK/kor.zeroed" "$WORK/kor.orig"
    cmp -s "$GAME/kor.exe" "$WORK/kor.zeroed" || fail "$what: kor.exe changed"
    assert_only_game_files
    keys "$answer"
    [ "$answer" = q ] || wait_for "Enter Choice"
  done
  expect_failure_end "$reason"
  cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "$what: WEAP.DB written"
  grep -qxF "koredit: the unsaved slot changes are in $GAME/$KEPT; apply them with: koredit --import $GAME/$KEPT $GAME" \
    "$WORK/stderr" || fail "$what: stderr: $(cat "$WORK/stderr")"
  [ "$(all_entries "$GAME" | tr '\n' ' ')" = "README.DOC WEAP.DB kor.exe $KEPT " ] || fail "$what: files: $(all_entries "$GAME")"
  # The edits kept are the ones the save could not write.
  run 0 --import "$GAME/$KEPT" --no-backup "$GAME"
  cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "$what: the kept edits do not give the loadout back"
  end_run
done <<'CASES'
237610|--no-backup|Disk full: kor.exe (File too large)|kor.exe was not saved: Disk full (File too large)
237700|--no-backup|Disk full: kor.exe (File too large)|kor.exe was not saved: Disk full (File too large)
237812|--no-backup|Disk full: kor.exe (File too large)|kor.exe was not saved: Disk full (File too large)
237700||Disk full: kor.exe.orig (File too large)|kor.exe was not saved: Disk full: kor.exe.orig (File too large)
CASES
echo "failed save end-to-end: passed"
