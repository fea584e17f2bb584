#!/usr/bin/env bash
# Every signal whose default ends a process without a core dump, sent to
# koredit in the editor: each gives the terminal back (its settings as
# before, no mouse mode left on), writes nothing, and ends koredit by that
# same signal. SIGPIPE and SIGXFSZ are ignored: koredit goes on as before.
# (Those that dump core: core_signals_in_editor_test.sh.)
# shellcheck source=signals.sh
source "$(dirname "$0")/signals.sh" "$@"

for sig in "${ENDING_SIGNALS[@]}"; do expect_fatal_signal "$sig" editor; done

for sig in PIPE XFSZ; do
  make_game
  start_koredit_watched
  wait_for "Enter Choice"
  reach_editor
  send_signal "$sig"
  keys Escape
  wait_for "Enter Choice"
  quit_without_saving
  expect_ending "exit 0"
  expect_clean_end
  end_run
done
echo "fatal signals in the editor end-to-end: passed"
