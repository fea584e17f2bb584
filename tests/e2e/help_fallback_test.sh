#!/usr/bin/env bash
# Help where the user is: ? in the loadout editor opens the viewer and Esc
# comes back to the editor, redrawn; a game folder without README.DOC shows
# the help text installed with koredit, found from the program's own place
# (the build tree's program shows its sources' text, an installed one the
# text under its prefix); "File not found: README.DOC" only when neither is
# there, and from the editor its key goes back to the editor.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

first_help_line="KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"

# 1. ? in the editor, on the folder's own README.DOC, from the Black Hawk's
#    row 3; Esc shows the editor again where it was.
make_game
printf 'The help of this game folder\r\n' > "$GAME/README.DOC"
start_koredit
wait_for "Enter Choice"
keys Enter + Down Down
wait_for "Helicopter:[2] Black Hawk"
keys '?'
wait_for "The help of this game folder"
screen_text | grep -qF "Helicopter:" && fail "the editor shows through the viewer"
keys Escape
wait_for "Helicopter:[2] Black Hawk"
screen_text | grep -qF "The help of this game folder" && fail "the viewer was not closed"
keys Delete  # the marker is still on row 3: slot 12
keys Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end
checks slots --changed "$GAME/kor.exe" "$WORK/kor.orig" 12=0,0,0 || fail "Delete after the viewer did not empty slot 12 alone"
end_run

# 2. No README.DOC in the folder: the build tree's koredit shows the help
#    text of its sources, from the menu and from the editor.
make_game
rm "$GAME/README.DOC"
start_koredit
wait_for "Enter Choice"
keys '?'
wait_for "$first_help_line"
keys Escape
wait_for "Enter Choice"
keys Enter
wait_for "Helicopter:[1] Apache"
keys '?'
wait_for "$first_help_line"
keys Escape
wait_for "Helicopter:[1] Apache"
keys Escape
wait_for "Enter Choice"
quit_without_saving
expect_clean_end
[ -e "$GAME/README.DOC" ] && fail "a README.DOC was put into the game folder"
end_run

# 3. An installed koredit finds the help text under its prefix; with that
#    gone too, the viewer says "File not found: README.DOC", from the menu
#    and from the editor, and each goes back where ? was pressed.
prefix=$WORK/prefix
mkdir -p "$prefix/bin" "$prefix/share/koredit"
cp "$KOREDIT" "$prefix/bin/koredit"
printf 'The help text installed under the prefix\r\n' > "$prefix/share/koredit/README.DOC"
KOREDIT=$prefix/bin/koredit
make_game
rm "$GAME/README.DOC"
start_koredit
wait_for "Enter Choice"
keys '?'
wait_for "The help text installed under the prefix"
keys Escape
wait_for "Enter Choice"

rm "$prefix/share/koredit/README.DOC"
keys '?'
wait_for "File not found: README.DOC"
wait_for "Hit any key to return to the menu"
keys x
wait_for "Enter Choice"
keys Enter Down
wait_for "Helicopter:[1] Apache"
keys '?'
wait_for "File not found: README.DOC"
wait_for "Hit any key to return to the editor"
keys x
wait_for "Helicopter:[1] Apache"
screen_text | grep -qF "File not found" && fail "the message stayed on the editor's screen"
keys Escape
wait_for "Enter Choice"
quit_without_saving
expect_clean_end
echo "help fallback end-to-end: passed"
