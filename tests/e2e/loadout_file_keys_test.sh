#!/usr/bin/env bash
# W and L, which write the loadout to a file and load one, in the editor and
# at the main menu: a file written with an unsaved change in it, a file
# loaded and then undone with Ctrl+Z, a file with mistakes refused with its
# first errors, the game file refused as a place to write, and Esc in the
# field giving up. kor.exe is never written.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# The Apache's section of a loadout file, its slot lines without comments.
apache_lines() { sed -n '/^\[Apache\]$/,/^$/p' "$1" | sed 's/ *#.*$//'; }

start_at_menu
[ "$(screen_text | sed -n 19p | sed 's/ *$//')" = "[W]     = Write Loadout File" ] || fail "the menu does not name W on row 19"
[ "$(screen_text | sed -n 20p | sed 's/ *$//')" = "[L]     = Load Loadout File" ] || fail "the menu does not name L on row 20"
keys Enter
wait_for "Helicopter:[1] Apache"
screen_text | sed -n 1p | grep -q "W/L=Write/Load Loadout File$" || fail "the editor does not name W and L"

# An unsaved change, then W with the name it offers: the file holds it.
keys DC
wait_for " 1  │ -           -  "
keys w
wait_for "Write the loadout to: kor.exe.loadout.txt"
keys Enter
wait_for "The loadout is in kor.exe.loadout.txt (Q S still writes kor.exe)"
[ "$(apache_lines "$GAME/kor.exe.loadout.txt" | sed -n 2p)" = "1   empty" ] || fail "the written file lacks the unsaved change"
[ "$(apache_lines "$GAME/kor.exe.loadout.txt" | sed -n 4p)" = "3   weapon 15    rounds 8       shots 1" ] \
  || fail "the written file: $(apache_lines "$GAME/kor.exe.loadout.txt")"

# Esc in the field writes nothing.
keys w
wait_for "Write the loadout to:"
keys C-y
type_text "other.txt"
wait_for "other.txt"
keys Escape
# The editor's header is on the screen with the field too: what tells the
# Esc was taken is the field gone.
wait_gone "Write the loadout to:"
[ -e "$GAME/other.txt" ] && fail "Esc wrote other.txt"

# Over the game file: refused.
keys w
wait_for "Write the loadout to:"
keys C-y
type_text "kor.exe"
keys Enter
wait_for "Nothing written: kor.exe is the game folder's kor.exe"
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "the refused write changed kor.exe"

# A friend's file: the Black Hawk's slot 4 gets sixteen Stingers, by name,
# its shots as they are; the editor shows that slot. Ctrl+Z undoes the
# whole load.
printf '# koredit loadout 1\n[Black Hawk]\n4 weapon "stinger" rounds 16\n5 rounds 40\n' >"$GAME/friend.txt"
keys l
wait_for "Load the loadout file: kor.exe.loadout.txt"
keys C-y
type_text "friend.txt"
keys Enter
wait_for "Helicopter:[2] Black Hawk"
wait_for " 4  │5236         16             1 "
wait_for " 5  │5104         40             2 "
wait_for "Loaded friend.txt: 2 slots changed from Black Hawk 4 on; Q S writes them"
keys C-z
wait_for " 4  │5148         8              1 "
screen_text | grep -qF " 5  │5104         38             2 " || fail "Ctrl+Z did not undo the whole load"
keys '-'
wait_for " 1  │ -           -  "  # the unsaved change is still there

# A file with mistakes: its first errors, and nothing changed.
printf '# koredit loadout 1\n[Apache]\n1 weapon 10 rounds 1200 shots 300\n[Chinook]\n' >"$GAME/bad.txt"
keys l
wait_for "Load the loadout file:"
keys C-y
type_text "bad.txt"
keys Enter
wait_for "Nothing loaded: bad.txt has 2 errors:"
wait_for "bad.txt:3:31: shots must be 0 to 255, not 300"
wait_for "bad.txt:4:2: there is no helicopter named Chinook"
screen_text | grep -qF " 1  │ -           -  " || fail "the refused file changed a slot"

# At the main menu: L with Esc gives up; W writes, and says so until the next key.
keys Escape
wait_for "Enter Choice"
keys l
wait_for "Load the loadout file: kor.exe.loadout.txt"
keys Escape
wait_for "Enter Choice"
screen_text | grep -qF "Load the loadout file:" && fail "the menu's field stayed after Esc"
keys w
wait_for "Write the loadout to: kor.exe.loadout.txt"
keys C-y
type_text "menu.txt"
keys Enter
wait_for "The loadout is in menu.txt"
[ "$(screen_text | sed -n 21p | sed 's/ *$//')" = "The loadout is in menu.txt (Q S still writes kor.exe)" ] || fail "the note is not on row 21"
cmp -s "$GAME/menu.txt" "$GAME/kor.exe.loadout.txt" || fail "the menu's file differs from the editor's"

quit_without_saving
expect_clean_end
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "kor.exe was written"
echo "loadout file keys end-to-end: passed"
