#!/usr/bin/env bash
# SIGINT, the break, sent to koredit on each of its screens: "*Break*" and
# the failure prompt on a cleared screen, and after one key status 1, the
# terminal settings as they were and no file written. A break or a SIGTERM
# while that prompt waits.
# shellcheck source=signals.sh
source "$(dirname "$0")/signals.sh" "$@"

for screen in menu editor picker prompt viewer; do
  what="SIGINT at the $screen"
  make_game
  record_files
  start_koredit_watched
  wait_for "Enter Choice"
  "reach_$screen" INT
  send_signal INT
  wait_for_break
  wait_for "Hit any key to return to system"
  # On a screen of its own: nothing of the screen under it.
  [ "$(screen_text | grep -v '^ *$')" = $'*Break*\nHit any key to return to system' ] ||
    fail "$what: the break's screen holds more than its text"
  # The prompt waits for a key: nothing to wait for but the time it would
  # take to end.
  sleep 0.3
  [ ! -e "$WORK/status" ] || fail "$what: ended before a key"
  keys x
  wait_exit
  expect_ending "exit 1"
  grep -qxF "koredit: *Break*" "$WORK/stderr" || fail "$what: no *Break* on standard error"
  assert_terminal_restored
  assert_nothing_written
  end_run
done

# A break while the failure prompt waits ends the program just as a key does;
# a SIGTERM there still ends it by the signal.
for second in INT TERM; do
  make_game
  record_files
  start_koredit_watched
  wait_for "Enter Choice"
  reach_editor
  send_signal INT
  wait_for "Hit any key to return to system"
  send_signal "$second"
  wait_exit
  if [ "$second" = INT ]; then expect_ending "exit 1"; else expect_ending "signal 15"; fi
  assert_terminal_restored
  assert_nothing_written
  end_run
done
echo "terminal break end-to-end: passed"
