# SIGTERM, SIGHUP and SIGINT sent to koredit on each of its screens; SIGQUIT
# and crash signals in the editor. The termination and crash signals end it
# by that same signal; SIGINT is the break: "*Break*", the failure prompt,
# and after one key status 1. Each time the terminal settings come back as
# they were and no file is written.
source "$(dirname "$0")/lib.sh" "$@"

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

# "*Break*" goes where the output stands, which may be the last column of a
# row: it is looked for in the rows joined.
wait_for_break() {
  for ((i = 0; i < 100; i++)); do
    if screen_text | tr -d '\n' | grep -qF "*Break*"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for *Break*"
}

declare -A SIGNAL_NUMBER=([TERM]=15 [HUP]=1 [INT]=2)

for sig in TERM HUP INT; do
  for screen in menu editor picker prompt viewer; do
    what="SIG$sig at the $screen"
    make_game
    record_files
    start_koredit_watched
    wait_for "Enter Choice"
    "reach_$screen" "$sig"
    send_signal "$sig"
    if [ "$sig" = INT ]; then
      wait_for_break
      wait_for "Hit any key to return to system"
      [ "$screen" != prompt ] || screen_text | grep -qF "? 12*Break*" || fail "$what: *Break* not after the typed text"
      sleep 0.3
      [ ! -e "$WORK/status" ] || fail "$what: ended before a key"
      keys x
      wait_exit
      expect_ending "exit 1"
      grep -qxF "koredit: *Break*" "$WORK/stderr" || fail "$what: no *Break* on standard error"
    else
      wait_exit
      expect_ending "signal ${SIGNAL_NUMBER[$sig]}"
      [ "$(exit_status)" = $((128 + SIGNAL_NUMBER[$sig])) ] || fail "$what: shell status $(exit_status)"
      [ ! -s "$WORK/stderr" ] || fail "$what: stderr: $(cat "$WORK/stderr")"
    fi
    assert_terminal_restored
    assert_nothing_written
    end_run
  done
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
# SIGQUIT ends koredit by the signal as well; a crash signal (here sent by
# kill) still gives the terminal back before the process dies of it.
for sig in QUIT SEGV ABRT; do
  make_game
  record_files
  start_koredit_watched
  wait_for "Enter Choice"
  reach_editor
  send_signal "$sig"
  wait_exit
  expect_ending "signal $(kill -l "$sig")"
  assert_terminal_restored
  assert_nothing_written
  end_run
done
echo "terminal signals end-to-end: passed"
