#!/usr/bin/env bash
# Esc typed just ahead of a key, the two in one write (as a fast typist, a
# slow link or tmux's Alt sends them), and text pasted in the terminal's
# bracketed form, which koredit asks for: at the main menu and in the viewer
# Esc and the key are both taken (in the editor, the weapon list and the
# fields they are the Alt key: alt_keys_test.sh); a paste is typed into the
# rename field and the rounds prompt, cut to what fits, and dropped with the
# tone everywhere else; the paste mode is given back at the end.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# Pastes the text into the pane as the terminal would: between the marks,
# since the program asked for them.
paste_text() {
  printf '%s' "$1" | "${TMUX_CMD[@]}" load-buffer -
  "${TMUX_CMD[@]}" paste-buffer -p -d -t e2e
}

# Esc and q in one write at the main menu: quit without writing kor.exe.
# (tmux sends Alt+q as Esc and q in one write.)
start_at_menu
keys M-q
wait_exit
expect_clean_end
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "kor.exe was written"
end_run

start_at_menu
# A pasted "RQs" neither restores nor saves: the menu stays as it was.
taken paste_text "RQs"
row 12 | grep -q '^ *$' || fail "the paste reached the menu as keys"

# A paste whose end mark never comes is ended after a second with no more
# of it, and the keys after it are keys again (so the next key waits for
# that second to pass).
"${TMUX_CMD[@]}" send-keys -t e2e -H 1b 5b 32 30 30 7e 52 51 73
sleep 1.5
row 12 | grep -q '^ *$' || fail "the stalled paste reached the menu as keys"

# In the viewer, on its second page: Esc and ? close it and open it again.
keys '?'
wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
keys NPage
wait_for "or name the folder on the command line:"
keys M-?
wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
row 2 | grep -q "^KOREDIT - THE WEAPON" || fail "Esc and ? did not open the viewer anew"
# Esc and q: the viewer closes and q asks to save; anything else goes back.
keys M-q
wait_for "S=Quit and Save, Anything else goes to main menu."
keys x
wait_for "Enter Choice: [Esc/Q/R/Enter]"

# The rounds prompt takes a paste as typed digits; Enter answers it.
keys Enter
wait_for "Helicopter:[1] Apache"
keys r
wait_for "Enter Number of rounds"
paste_text "1234"
poll row_shows 23 "(0 - 32767?):? 1234" || fail "the pasted answer is not echoed"
keys Enter
wait_for "1234 "

# The rename field: a line end in the paste does not end the edit, and the
# field takes its first 30 characters.
keys Enter
wait_for "Ctrl-Enter=Edit DB Name"
keys C-j
paste_text $'Pasted\nname that is far longer than the field'
wait_for "Pastedname that is far longer "
keys Enter
wait_for "Pastedname that is far longer"
keys Escape
wait_for "Helicopter:[1] Apache"
keys Escape
wait_for "Enter Choice: [Esc/Q/R/Enter]"
keys M-q
wait_exit
expect_clean_end
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "kor.exe was written"
grep -q $'^4576,Pastedname that is far longer\r$' "$GAME/WEAP.DB" || fail "WEAP.DB lacks the pasted name: $(head -2 "$GAME/WEAP.DB")"

# The paste mode is off again: a paste now reaches the shell's terminal
# without its marks (which it would echo as ^[[200~).
paste_text "after the end"
wait_for "after the end"
screen_text | grep -qF "[200~" && fail "bracketed paste is still on after the end"
echo "Esc and paste end-to-end: passed"
