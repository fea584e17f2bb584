#!/usr/bin/env bash
# The window closed as a player closes it, koredit typed at the prompt of
# the shell in it, a slot change not saved (and, in a run of its own, a
# weapon renamed too): tmux kill-session, and
# kill-window with the session going on, on each screen the change can be
# left open on, in the rename field, at Esc's question, at the note that
# the window is too small and on the break's own screen. Nothing is sent to koredit:
# its terminal goes, and the shell sends its job the hang-up as it goes
# too, in either order. The change is kept as a hang-up keeps it, byte for
# byte, and applies from another folder; kor.exe and WEAP.DB stay as they
# were, and the run ends as a hang-up (status 1, or the signal when it came
# first). With nothing unsaved, a close writes nothing.
# shellcheck source=changed_screens.sh
source "$(dirname "$0")/changed_screens.sh" "$@"

# Two more waits: the rename field with a name half typed, and the
# question Esc asks at the menu.
reach_rename_field() {
  reach_picker
  keys C-j
  type_text Zz
  wait_for "Zz"
}
reach_question() {
  reach_menu
  keys Escape
  wait_for "Q=quit, Anything else goes to main menu."
}
reach_break() {
  keys C-c
  wait_for "Hit any key to return to system"
  [ -f "$GAME/$UNSAVED_NAME" ] || fail "no $UNSAVED_NAME at the break's screen"
}

close_window() {
  case $1 in
    kill-session) "${TMUX_CMD[@]}" kill-session -t e2e ;;
    kill-window) "${TMUX_CMD[@]}" kill-window -t e2e:koredit ;;
  esac
}

make_hangup_reference

for how in kill-session kill-window; do
  for screen in "${CHANGED_SCREENS[@]}" rename_field question size_note break; do
    what="$how at the $screen"
    make_game
    start_koredit_in_shell
    change_a_slot
    "reach_$screen"
    close_window "$how"
    wait_watched_end
    expect_hangup_end "$what" "$([ "$screen" = break ] && echo '*Break*')"
    assert_kept_and_applied "$what"
    [ "$how" = kill-session ] || "${TMUX_CMD[@]}" has-session -t e2e 2>/dev/null || fail "$what: the session went too"
    end_run
  done
done

# A rename among the changes: the window closed keeps it with the slot
# change, in the kept file's [Names] section, as a hang-up keeps it, and
# --import from another folder writes it into WEAP.DB.
RENAME=Renamed
make_hangup_reference
for screen in "${CHANGED_SCREENS[@]}" rename_field question break; do
  what="kill-session with a rename at the $screen"
  make_game
  start_koredit_in_shell
  change_a_slot
  "reach_$screen"
  close_window kill-session
  wait_watched_end
  expect_hangup_end "$what" "$([ "$screen" = break ] && echo '*Break*')"
  assert_kept_and_applied "$what"
  end_run
done
RENAME=""

# Nothing unsaved: the close writes nothing.
make_game
record_files
start_koredit_in_shell
wait_for "Enter Choice"
close_window kill-session
wait_watched_end
case $(ending) in "exit 1" | "signal 1") ;; *) fail "nothing unsaved: ended with '$(ending)'" ;; esac
! grep -qF unsaved "$WORK/stderr" || fail "nothing unsaved: stderr: $(cat "$WORK/stderr")"
assert_nothing_written
end_run
echo "window close end-to-end: passed"
