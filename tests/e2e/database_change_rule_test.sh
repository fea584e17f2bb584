#!/usr/bin/env bash
# WEAP.DB is written only when a name changed since it was read, at 80 x 24:
# Esc Q and Q S with no rename, in a folder nothing may be written into,
# end well and leave WEAP.DB and its time as they were, and make no
# WEAP.DB.orig, whatever the form of the file (koredit's own, another order
# of lines, LF line ends, a byte-order mark). A rename is written, in
# koredit's form, its original kept first. No zero byte reaches the file:
# a never-named weapon's rename field starts blank, so that a name typed
# there is all the line holds and Enter on it unchanged leaves the weapon
# unnamed; a WEAP.DB holding zero bytes is written without them at its next
# change.
WINDOW_ROWS=24
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"
# shellcheck source=list_steps.sh
source "$(dirname "$0")/list_steps.sh"

# WEAP.DB in another form, from the demo's (which is koredit's own).
reform() {
  python3 - "$GAME/WEAP.DB" "$1" <<'PY'
import sys
path, form = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
if form == 'reversed':
    lines = data.split(b'\r\n')[:-1]
    data = b''.join(l + b'\r\n' for l in reversed(lines))
elif form == 'lf':
    data = data.replace(b'\r\n', b'\n')
elif form == 'bom':
    data = b'\xef\xbb\xbf' + data
open(path, 'wb').write(data)
PY
}

no_zero_byte() {
  python3 -c 'import sys; sys.exit(b"\0" in open(sys.argv[1], "rb").read())' "$GAME/WEAP.DB" ||
    fail "$1: WEAP.DB holds a zero byte"
}

# 1. No rename, in a folder of another user where nothing may be written.
run_as_an_ordinary_user
for form in own reversed lf bom; do
  for leave in abort save; do
    what="WEAP.DB in the $form form, $leave"
    make_game
    reform "$form"
    touch -d '2001-02-03 04:05:06' "$GAME/WEAP.DB"
    seal_game_folder
    start_koredit_watched
    wait_for "Enter Choice"
    # A look at the list, a rename typed and then given back with Esc.
    open_list
    keys C-j
    type_text X
    poll row_shows 24 "X.62 mm Gun" || fail "$what: X not typed over the name"
    # Esc alone (told from Alt by the pause after it) gives the name back.
    keys Escape
    poll row_shows 24 "7.62 mm Gun" || fail "$what: Esc did not give the name back"
    keys Enter
    close_list
    if [ "$leave" = abort ]; then quit_without_saving; else quit_and_save; fi
    expect_ending "exit 0"
    assert_terminal_restored
    screen_text | grep -qx "koredit: kor.exe left as it was; WEAP.DB left as it was" ||
      fail "$what: the end line: $(screen_text | grep koredit:)"
    assert_nothing_written
    chmod 755 "$GAME"
    end_run
  done
done
LAUNCH_PREFIX=()

# 2. A rename in the LF form: written in koredit's own form, CR LF, the
# original kept as it was.
make_game
reform lf
cp "$GAME/WEAP.DB" "$WORK/weap.lf"
start_koredit_watched
wait_for "Enter Choice"
rename_weapon_1 Renamed
row_is 23 "1 rename changed; Q S or Esc Q writes it to WEAP.DB" || fail "the count: $(row 23)"
quit_without_saving
expect_clean_end
screen_text | grep -qx "koredit: kor.exe left as it was; WEAP.DB saved (backup: WEAP.DB.orig)" ||
  fail "the end line of a rename: $(screen_text | grep koredit:)"
cmp -s "$GAME/WEAP.DB.orig" "$WORK/weap.lf" || fail "WEAP.DB.orig is not the original"
python3 - "$GAME/WEAP.DB" "$WORK/weap.orig" <<'PY' || fail "WEAP.DB as the rename left it"
import sys
new, demo = (open(p, 'rb').read() for p in sys.argv[1:3])
lines = [l for l in demo.split(b'\r\n')[:-1] if not l.startswith(b'4576,')] + [b'4576,Renamed']
lines.sort(key=lambda l: int(l.split(b',')[0]))
assert new == b''.join(l + b'\r\n' for l in lines), new
PY
end_run

# 3. Zero bytes. Weapon 3 was never named (the demo names 1, 2, 4 and
# others): its field, on the bottom row, starts blank; Enter on it unchanged
# leaves it unnamed, and nothing is written.
make_game
record_files
start_koredit_watched
wait_for "Enter Choice"
open_list
keys Down Down
wait_for "[  3] Unknown Item"
# The field opens blank on a blank row: nothing to see but the cursor.
keys_taken C-j
[ "$(row 24 | cut -c5-34)" = "$(printf '%30s' '')" ] || fail "the field of a never-named weapon: '$(row 24)'"
keys_taken Enter
row_shows 5 "[  3] Unknown Item" || fail "a confirmed blank named the weapon: $(row 5)"
close_list
row_is 23 "" || fail "a confirmed blank counted: $(row 23)"
quit_without_saving
expect_clean_end
assert_nothing_written
end_run

# The same weapon named Hydra 70: the line is the name alone.
make_game
start_koredit_watched
wait_for "Enter Choice"
open_list
keys Down Down C-j
type_text "Hydra 70"
keys Enter
wait_for "[  3] Hydra 70"
close_list
quit_and_save
expect_clean_end
no_zero_byte "Hydra 70"
grep -aqx $'4664,Hydra 70\r' "$GAME/WEAP.DB" || fail "the line of Hydra 70: $(grep -a '^4664,' "$GAME/WEAP.DB" | cat -A)"
[ "$(file -b "$GAME/WEAP.DB")" != data ] || fail "WEAP.DB is no text file"
end_run

# A WEAP.DB that holds zero bytes: read as ever, written without them at its
# next change (Alt+N on weapon 3).
make_game
python3 - "$GAME/WEAP.DB" <<'PY'
import sys
path = sys.argv[1]
open(path, 'wb').write(b'4576,Gun\0\0\0\0\r\n\0\x004620,Second\r\n' + bytes(64))
PY
start_koredit_watched
wait_for "Enter Choice"
open_list
row_shows 3 "[  1] Gun " || fail "the name before the zero bytes: $(row 3)"
row_shows 4 "[  2] Second " || fail "the name after the zero bytes: $(row 4)"
keys Down Down
wait_for "[  3] Unknown Item"
keys M-n
wait_for "[  3] {Not Sure}"
close_list
quit_without_saving
expect_clean_end
no_zero_byte "a file of zero bytes changed"
[ "$(cat "$GAME/WEAP.DB")" = $'4576,Gun\r\n4620,Second\r\n4664,{Not Sure}\r' ] ||
  fail "WEAP.DB after its change: $(cat -A "$GAME/WEAP.DB")"
end_run
echo "database change rule end-to-end: passed"
