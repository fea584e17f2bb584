#!/usr/bin/env bash
# The window shrunk to 40 x 10 on each screen shows the size koredit needs;
# grown back to 80 x 25 it shows the screen exactly as before (every cell,
# its colours and the cursor), and the screen goes on working. (Other
# sizes, and the ends while the note shows: terminal_size_note_test.sh.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# Shrinks the window, waits for the note, grows it back and compares.
shrink_and_grow() {
  screen_cells > "$WORK/before"
  resize_window 40 10
  wait_for "koredit needs a terminal of 80 x 24;"
  wait_for "this one is 40 x 10."
  resize_window 80 25
  wait_for_cells "$WORK/before"
}

# Each screen: how to get there, then how to check it still works and get
# back to the menu.
reach_menu() { :; }
leave_menu() { keys_taken r; }  # R shows nothing at the menu

reach_editor() {
  keys Enter
  wait_for "Helicopter:[1] Apache"
}
leave_editor() {
  keys Down Down Right
  wait_for " 3  │5236 "
  keys Escape
}

reach_picker() {
  reach_editor
  keys Enter
  wait_for "Ctrl-Enter=Edit DB Name"
}
leave_picker() {
  keys Down Down
  wait_for "║[  3] Unknown Item"
  keys Enter
  wait_for " 1  │4664 "
  keys Escape
}

reach_prompt() {
  reach_editor
  keys r
  wait_for "Enter Number of rounds (0 - 32767?):?"
  type_text 12
  wait_for "? 12"
}
leave_prompt() {
  type_text 3
  keys Enter
  wait_for " 1  │4972        123 "
  keys Escape
}

reach_viewer() {
  keys '?'
  wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
  keys NPage
  wait_for "or name the folder on the command line:"
}
leave_viewer() {
  keys Home
  wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
  keys Escape
}

for screen in menu editor picker prompt viewer; do
  start_at_menu
  "reach_$screen"
  shrink_and_grow
  "leave_$screen"
  wait_for "Enter Choice"
  quit_without_saving
  expect_clean_end
  end_run
done
echo "terminal resize end-to-end: passed"
