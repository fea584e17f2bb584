#!/usr/bin/env bash
# The size note in windows far too small, down to 20 x 4: whole, with the
# size needed and Ctrl+C on the rows there are; with a slot change unsaved,
# Ctrl+C there keeps it and the note says where it went, as far as the
# window goes, and "Hit any key." whole.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# The window's rows, joined by blanks, without the blanks at their ends.
window_words() { screen_text | sed 's/ *$//' | sed '/^$/d' | paste -sd ' '; }

make_game
start_koredit
wait_for "Enter Choice"
keys Enter
wait_for "Helicopter:[1] Apache"
keys Right
wait_for " 1  │5016 "
while IFS='|' read -r cols rows note; do
  resize_window "$cols" "$rows"
  for ((i = 0; i < 100; i++)); do
    [ "$(window_words)" = "$note" ] && break
    sleep 0.05
  done
  [ "$(window_words)" = "$note" ] || fail "the note at $cols x $rows: '$(window_words)'"
  [ "$(screen_text | wc -l)" -le "$rows" ] || fail "the note at $cols x $rows runs past the window"
done <<'CASES'
60|20|koredit needs a terminal of 80 x 24; this one is 60 x 20. Make it larger, or press Ctrl+C to quit. Ctrl+C keeps your 1 slot change in kor.exe.unsaved.txt.
40|5|koredit needs a terminal of 80 x 24; this one is 40 x 5. Make it larger, or press Ctrl+C to quit. Ctrl+C keeps your 1 slot change in kor.exe.unsaved.txt.
30|5|koredit needs a terminal of 80 x 24; this one is 30 x 5. Make it larger, or press Ctrl+C to quit. Ctrl+C keeps your 1 slot change in kor.exe.unsaved.txt.
30|4|Needs 80x24; this is 30x4. Ctrl+C quits. Ctrl+C keeps your 1 slot change in kor.exe.unsaved.txt.
20|4|koredit needs 80x24; this is 20x4. Make it larger, or press Ctrl+C to quit.
CASES
[ "$(row 1)" = "koredit needs 80x24;" ] || fail "row 1 at 20 x 4: $(row 1)"
[ "$(row 4)" = "Ctrl+C to quit." ] || fail "row 4 at 20 x 4: $(row 4)"
keys C-c
wait_for "Hit any key."
# Where the change went, the game folder's full path, cut short; the key
# whole on the last row.
[[ $(window_words) == "Your 1 slot change is kept in /"*"... Hit any key." ]] ||
  fail "the break's note at 20 x 4: '$(window_words)'"
[ "$(row 4)" = "Hit any key." ] || fail "row 4 of the break's note at 20 x 4: $(row 4)"
[ -f "$GAME/kor.exe.unsaved.txt" ] || fail "the change was not kept"
keys x
wait_exit
[ "$(exit_status)" = 1 ] || fail "exit status $(exit_status)"
assert_terminal_restored
end_run
echo "small windows end-to-end: passed"
