# Every signal whose default ends the process, sent to koredit at the menu
# and in the editor: each gives the terminal back (its settings as before,
# no mouse mode left on), writes nothing, and ends koredit by that same
# signal. SIGPIPE and SIGXFSZ are ignored: koredit goes on as before.
source "$(dirname "$0")/lib.sh" "$@"

reach_menu() { :; }
reach_editor() {
  keys Enter
  wait_for "Helicopter:[1] Apache"
}

# IO is SIGPOLL under its other name.
FATAL=(USR1 USR2 ALRM VTALRM PROF XCPU IO PWR STKFLT SYS TRAP QUIT ABRT BUS FPE ILL SEGV RTMIN RTMIN+5 RTMAX)

for sig in "${FATAL[@]}"; do
  for screen in menu editor; do
    what="SIG$sig at the $screen"
    make_game
    record_files
    start_koredit_watched
    wait_for "Enter Choice"
    "reach_$screen"
    send_signal "$sig"
    wait_exit
    expect_ending "signal $(kill -l "$sig")"
    assert_terminal_restored
    assert_nothing_written
    end_run
  done
done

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
echo "fatal signals end-to-end: passed"
