#!/usr/bin/env bash
# Shared steps of the signal runs: the screens a signal meets, each reached
# from the main menu, and a fatal signal's whole run. Usage from a test:
# source signals.sh "$@"   (it sources lib.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"

reach_menu() { :; }
reach_editor() {
  keys Enter
  wait_for "Helicopter:[1] Apache"
}
reach_picker() {
  reach_editor
  keys Enter
  wait_for "Ctrl-Enter=Edit DB Name"
}
reach_viewer() {
  keys '?'
  wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
}
# Each signal meets another of the three number prompts, with an answer
# half typed.
reach_prompt() {
  reach_editor
  case $1 in
    TERM) keys F10; wait_for "Enter Number:?" ;;
    HUP) keys r; wait_for "Enter Number of rounds (0 - 32767?):?" ;;
    INT) keys s; wait_for "Enter Rounds to shoot each time (0-255):?" ;;
  esac
  type_text 12
  wait_for "? 12"
}

# "*Break*" stands at the top of a cleared screen; it is looked for in the
# rows joined, as a failure's text may run over a row's end.
break_shown() { screen_joined | grep -qF "*Break*"; }
wait_for_break() { poll break_shown || fail "timed out waiting for *Break*"; }

# The signals whose default ends a process, less HUP, INT and TERM (sent on
# every screen by the terminal signal runs) and PIPE and XFSZ (which koredit
# ignores): those that end it, and those that end it with a core dump. IO is
# SIGPOLL under its other name.
# shellcheck disable=SC2034 # the tests that source this file loop over these
ENDING_SIGNALS=(USR1 USR2 ALRM VTALRM PROF IO PWR STKFLT RTMIN RTMIN+5 RTMAX)
# shellcheck disable=SC2034 # as above
CORE_SIGNALS=(XCPU SYS TRAP QUIT ABRT BUS FPE ILL SEGV)

# expect_fatal_signal SIG SCREEN : SIG sent to koredit on SCREEN gives the
# terminal back, writes nothing and ends koredit by that same signal.
expect_fatal_signal() {
  make_game
  record_files
  start_koredit_watched
  wait_for "Enter Choice"
  "reach_$2"
  send_signal "$1"
  wait_exit
  expect_ending "signal $(kill -l "$1")"
  assert_terminal_restored
  assert_nothing_written
  end_run
}
