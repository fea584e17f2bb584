#!/usr/bin/env bash
# Alt with a key, as terminals and tmux send it (Esc and the key in one
# burst): in the editor, the weapon list and the rename field it is the Alt
# key, which only the list's Alt+G and Alt+N act on, so that Alt+R leaves
# neither the editor nor the list and Alt+X in the rename field sounds the
# tone and leaves the field as it was. Esc, then a key after a pause longer
# than tmux's escape time, are the two keys; at the main menu Alt+Q still
# quits as Esc and Q do. Each Alt key comes three ways: tmux's own M- form,
# the two bytes sent at once, and typed at a terminal attached to tmux, which
# reads them with its escape time (500 ms here, tmux's default) as it reads
# a player's keys.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

start_at_menu
"${TMUX_CMD[@]}" set-option -g escape-time 500 >/dev/null
# The attached terminal's own size does not change the window's.
"${TMUX_CMD[@]}" set-option -g window-size manual >/dev/null
# Every tone koredit sounds is a line of $WORK/tones.
"${TMUX_CMD[@]}" set-option -g monitor-bell on >/dev/null
"${TMUX_CMD[@]}" set-hook -g alert-bell "run-shell 'echo tone >> $WORK/tones'"
tones() { if [ -e "$WORK/tones" ]; then wc -l <"$WORK/tones"; else echo 0; fi; }
tones_are() { [ "$(tones)" = "$1" ]; }

# The terminal: a client of the server on a pseudo-terminal of its own,
# whose keyboard is what is written into $WORK/typed.
mkfifo "$WORK/typed"
TERM=xterm-256color script -q -c "${TMUX_CMD[*]} attach -t e2e" /dev/null <"$WORK/typed" >/dev/null 2>&1 &
TERMINAL_PID=$!
exec 3>"$WORK/typed"
attached() { [ -n "$("${TMUX_CMD[@]}" list-clients -t e2e 2>/dev/null)" ]; }
poll attached || fail "the terminal did not attach"
# typed BYTES : the bytes (printf escapes) typed at the terminal at once.
typed() {
  SCREEN_BEFORE_KEYS=$(screen_text)
  printf '%b' "$1" >&3
}

# alt_r_three_ways WHAT : Alt+R in tmux's form, as the two bytes at once and
# typed at the terminal; each must be read, leave the screen showing WHAT
# and ask for no rounds.
alt_r_three_ways() {
  local how
  for how in "keys M-r" "${TMUX_CMD[*]} send-keys -t e2e -H 1b 72" "typed \\033r"; do
    # shellcheck disable=SC2086 # each way is a command and its words
    taken $how
    screen_shows "$1" || fail "Alt+R ($how) left the screen of '$1'"
    screen_lacks "Enter Number of rounds" || fail "Alt+R ($how) asked for rounds"
    screen_lacks "Enter Choice" || fail "Alt+R ($how) reached the main menu"
  done
}

# 1. The editor stays; Esc, a pause, then r: the editor left, r at the menu.
typed '\r'
wait_for "Helicopter:[1] Apache"
alt_r_three_ways "Helicopter:[1] Apache"
taken typed '\033q\033s\033x'
screen_shows "Helicopter:[1] Apache" || fail "Alt+Q, Alt+S or Alt+X left the editor"
screen_lacks "Enter Rounds to shoot" || fail "Alt+S asked for shots"
typed '\033'
sleep 0.7
typed 'r'
wait_for "R: every slot holds its built-in default already; nothing changed."

# 2. The weapon list stays; Alt+G still marks the entry.
keys Enter
wait_for "Helicopter:[1] Apache"
keys Enter
wait_for "Ctrl-Enter=Edit DB Name"
alt_r_three_ways "Ctrl-Enter=Edit DB Name"
typed '\033g'
wait_for "{GUN - Not Sure}"

# 3. The rename field: Alt+X sounds the tone, and the field keeps what was
# typed (Esc would have put the old name back).
keys C-j
wait_for "{GUN - Not Sure}"
keys C-y
type_text "Zq"
# The field: row 25 from column 5, 30 characters.
field() { row 25 | cut -c5-34; }
field_is_zq() { [ "$(field)" = "Zq                            " ]; }
poll field_is_zq || fail "the field does not show what was typed: '$(field)'"
before=$(tones)
taken keys M-x
poll tones_are $((before + 1)) || fail "Alt+X (M-x) in the field sounded $(($(tones) - before)) tones"
taken typed '\033x'
poll tones_are $((before + 2)) || fail "Alt+X typed in the field sounded $(($(tones) - before - 1)) tones"
field_is_zq || fail "Alt+X changed the field: '$(field)'"
keys Enter
wait_for "Zq"
screen_shows "Ctrl-Enter=Edit DB Name" || fail "the list closed with the field"

# 4. In the list, Esc, a pause, then r: the list closed, r asks for rounds.
typed '\033'
sleep 0.7
typed 'r'
wait_for "Enter Number of rounds"
screen_lacks "Ctrl-Enter=Edit DB Name" || fail "the list stayed after Esc"
keys Enter
wait_for "Helicopter:[1] Apache"
keys Escape
wait_for "Enter Choice"

# 5. At the menu Alt+Q, typed at the terminal, quits as Esc Q does.
typed '\033q'
wait_exit
expect_clean_end
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "kor.exe was written"
kill "$TERMINAL_PID" 2>/dev/null || true
exec 3>&-
end_run
echo "Alt keys end-to-end: passed"
