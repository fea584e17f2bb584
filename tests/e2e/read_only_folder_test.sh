#!/usr/bin/env bash
# A game folder koredit can read but not save into says so on the menu at
# start, with the cause, until the first key: a folder of another user (run
# as an ordinary user) and a read-only bind mount. A Q S there fails with
# the system's own words; Esc Q with no rename writes nothing and ends well,
# so that a look at the loadouts never ends in a failure.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# Edits the game folder refuses are kept in the run's own folder.
export XDG_STATE_HOME=$WORK/state

# The menu's note, its rows joined.
note_rows() { screen_text | sed -n '12,14p' | tr '\n' ' ' | tr -s ' '; }

# 1. A folder of another user: nothing in it may be written.
if [ "$(id -u)" = 0 ]; then
  LAUNCH_PREFIX=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$WORK"
fi
make_game
chmod 444 "$GAME/WEAP.DB" "$GAME/kor.exe"
chmod 555 "$GAME"
record_files
start_koredit_watched
wait_for "Enter Choice"
note_rows | grep -qF "kor.exe and WEAP.DB may not be written (Permission denied): loadouts can be viewed and exported, not saved." ||
  fail "the note of a folder of another user: $(note_rows)"
keys Enter
wait_for "Helicopter:[1] Apache"
keys Escape
wait_for "Enter Choice"
note_rows | grep -qF "may not be written" && fail "the note stayed after a key"
quit_without_saving
expect_ending "exit 0"
assert_terminal_restored
grep -qx "koredit: kor.exe left as it was; WEAP.DB left as it was" <(screen_text) || fail "the end line: $(screen_text | grep koredit:)"
assert_nothing_written
chmod 755 "$GAME"
end_run
LAUNCH_PREFIX=()

# 2. A read-only bind mount of the folder, in a mount namespace of its own.
# shellcheck source=read_only_mount.sh
source "$(dirname "$0")/read_only_mount.sh"
if ! user_namespaces; then
  echo "read-only folder end-to-end: passed (no user namespaces here: the read-only mount was not tried)"
  exit 0
fi
make_game
zero_slot_records
record_files
read_only_launch "$GAME"
start_koredit_watched
wait_for "Enter Choice"
note_rows | grep -qF "This folder is read-only (Read-only file system): loadouts can be viewed and exported, not saved." ||
  fail "the note of a read-only mount: $(note_rows)"
keys r
quit_and_save_fails() {
  keys Q
  wait_for "S=Quit and Save"
  keys s
  wait_for_words "Q=quit, your edits are kept in "
  screen_text | grep -qF "Path/File access error: kor.exe (Read-only file system)" || fail "the failure of Q S"
}
quit_and_save_fails
keys x
wait_for "Enter Choice"
# Esc Q drops the changes; with no rename there is nothing to write.
quit_without_saving
expect_ending "exit 0"
assert_terminal_restored
assert_nothing_written
end_run
LAUNCH_PREFIX=()
echo "read-only folder end-to-end: passed"
