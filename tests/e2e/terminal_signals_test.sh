#!/usr/bin/env bash
# SIGTERM and SIGHUP sent to koredit on each of its screens, and SIGQUIT and
# crash signals in the editor: each ends it by that same signal, the
# terminal settings as they were and no file written. (SIGINT, the break:
# terminal_break_test.sh.)
# shellcheck source=signals.sh
source "$(dirname "$0")/signals.sh" "$@"

declare -A SIGNAL_NUMBER=([TERM]=15 [HUP]=1)

for sig in TERM HUP; do
  for screen in menu editor picker prompt viewer; do
    what="SIG$sig at the $screen"
    make_game
    record_files
    start_koredit_watched
    wait_for "Enter Choice"
    "reach_$screen" "$sig"
    send_signal "$sig"
    wait_exit
    expect_ending "signal ${SIGNAL_NUMBER[$sig]}"
    [ "$(exit_status)" = $((128 + SIGNAL_NUMBER[$sig])) ] || fail "$what: shell status $(exit_status)"
    [ ! -s "$WORK/stderr" ] || fail "$what: stderr: $(cat "$WORK/stderr")"
    assert_terminal_restored
    assert_nothing_written
    end_run
  done
done

# SIGQUIT ends koredit by the signal as well; a crash signal (here sent by
# kill) still gives the terminal back before the process dies of it.
for sig in QUIT SEGV ABRT; do expect_fatal_signal "$sig" editor; done
echo "terminal signals end-to-end: passed"
