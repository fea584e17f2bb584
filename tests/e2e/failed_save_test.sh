# Saves that fail: under a file-size limit that ends before or inside
# kor.exe's slot area, and in a folder where nothing may be written. Each
# shows the failure, then "Q=quit without saving, Anything else goes to main
# menu.": another key goes back to the menu, Q leaves at once with status 1,
# the reason on standard error and nothing on standard output. No record is
# torn, kor.exe holds its old records, no other file is left or written, and
# the terminal is given back.
source "$(dirname "$0")/lib.sh" "$@"

PROMPT="Q=quit without saving, Anything else goes to main menu."

# Waits for the failure and the choice; the failure is on the row above it.
wait_for_choice() {
  wait_for "$PROMPT"
  screen_text | grep -B1 -F "$PROMPT" | head -1 | grep -qF -- "$1" || fail "no '$1' above the choice"
}

# Only the game's own files in the folder: no temporary file, no backup.
assert_only_game_files() {
  [ "$(ls -A "$GAME" | tr '\n' ' ')" = "README.DOC WEAP.DB kor.exe " ] || fail "files left: $(ls -A "$GAME")"
}

expect_failure_end() {
  wait_exit
  expect_ending "exit 1"
  grep -qxF "koredit: $1" "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr"), not 'koredit: $1'"
  assert_terminal_restored
  ! screen_text | grep -qF "koredit:" || fail "standard output: $(screen_text | grep -F koredit:)"
}

# 1. The limit on the size of the files koredit writes: the first record,
#    one inside the area, the last byte of the last record (its first four
#    bytes would fit), and the backup, which is written before any record.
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
  end_run
done <<'CASES'
237610|--no-backup|Disk full: kor.exe (File too large)|kor.exe was not saved: Disk full (File too large)
237700|--no-backup|Disk full: kor.exe (File too large)|kor.exe was not saved: Disk full (File too large)
237812|--no-backup|Disk full: kor.exe (File too large)|kor.exe was not saved: Disk full (File too large)
237700||Disk full: kor.exe.orig (File too large)|kor.exe was not saved: Disk full: kor.exe.orig (File too large)
CASES
LAUNCH_PREFIX=()
KOREDIT_ARGS=()

# 2. A folder where nothing may be written, its WEAP.DB and kor.exe read-only
#    too (run as an ordinary user: root may write anywhere). Esc Q fails on
#    WEAP.DB when it has something to write (here its lines stand in another
#    order than koredit writes them), Q S on kor.exe; the words of the
#    failure are the file layer's, the reason names the file. (With nothing
#    to write, Esc Q ends well there: see read_only_folder.)
if [ "$(id -u)" = 0 ]; then
  LAUNCH_PREFIX=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$WORK"
fi
while IFS='|' read -r first second file; do
  make_game
  zero_slot_records
  tac "$GAME/WEAP.DB" >"$WORK/weap.reversed" && cat "$WORK/weap.reversed" >"$GAME/WEAP.DB"
  chmod 444 "$GAME/WEAP.DB" "$GAME/kor.exe"
  chmod 555 "$GAME"
  record_files
  start_koredit_watched
  wait_for "Enter Choice"
  keys r
  for answer in Escape Q; do
    keys "$first"
    wait_for "Anything else goes to main menu."
    keys "$second"
    wait_for_choice ": $file"
    keys "$answer"
    [ "$answer" = Q ] || wait_for "Enter Choice"
  done
  wait_exit
  expect_ending "exit 1"
  grep -q "^koredit: $file was not saved: [A-Z]" "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr")"
  assert_terminal_restored
  ! screen_text | grep -qF "koredit:" || fail "standard output: $(screen_text | grep -F koredit:)"
  assert_nothing_written
  chmod 755 "$GAME"
  end_run
done <<'CASES'
Escape|q|WEAP.DB
Q|s|kor.exe
CASES
echo "failed save end-to-end: passed"
