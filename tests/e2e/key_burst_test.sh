#!/usr/bin/env bash
# Thousands of keys typed ahead in one go: a random walk of the editor's
# cursor, helicopter and weapon keys; a long run of digits and Backspaces
# into the rounds prompt; a long editing of a name in the weapon list's
# rename field. Every key must be taken, in order: the screen and, after
# Q S, the slot bytes of kor.exe and the lines of WEAP.DB are what the
# sequences give when each key is applied in turn.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# The tmux key names of the walk (seeded, so every run types the same) and
# the slots it must leave, from the slots of the demo kor.exe.
make_game
python3 - "$WORK/kor.orig" "$WORK" <<'PY' || fail "the key sequences"
import sys
from kor_image import SLOTS, read_slot
image, work = sys.argv[1], sys.argv[2]
data = open(image, 'rb').read()
FIRST = [None, 1, 10, 23, 32]
LAST = [None, 9, 22, 31, 40]
slots = {i: list(read_slot(data, i)) for i in SLOTS}

seed = 20240601
def rand(n):
    global seed
    seed = (seed * 1103515245 + 12345) % 2**31
    return (seed >> 8) % n

# The editor as it starts: the Apache, marker on row 1.
h, row, prev = 1, 1, 1
def rows():
    return LAST[h] - FIRST[h] + 1
def change_helicopter(new):
    global h, row, prev
    h = new
    if row > rows() or prev > rows():
        row = prev = rows()
walk = []
for _ in range(3000):
    k = ['Up', 'Up', 'Down', 'Down', 'Left', 'Left', 'Right', 'Right', '+', '-'][rand(10)]
    walk.append(k)
    slot = slots[FIRST[h] + row - 1]
    if k == 'Up' and row > 1:
        prev, row = row, row - 1
    elif k == 'Down' and row < rows():
        prev, row = row, row + 1
    elif k == '+' and h < 4:
        change_helicopter(h + 1)
    elif k == '-' and h > 1:
        change_helicopter(h - 1)
    elif k == 'Left' and slot[0] > 4576:
        slot[0] -= 44
    elif k == 'Right' and slot[0] < 5940:
        slot[0] += 44
names = [None, 'Apache', 'Black Hawk', 'KOR', 'Osprey']
marked = FIRST[h] + row - 1

# Then, at the rounds prompt: digits and Backspaces, the echo kept to the
# columns between the prompt and the last column, which stays free for the
# cursor (a key more sounds the tone and is not taken).
prompt = 'Enter Number of rounds (0 - 32767?):? '
room = 80 - (len(prompt) + 1)
typing, text = [], ''
for _ in range(2000):
    if rand(3) == 0:
        typing.append('BSpace')
        text = text[:-1]
    else:
        d = str(rand(10))
        typing.append(d)
        if len(text) < room:
            text += d

# Last, in the weapon list's rename field for entry 1: letters, blanks and
# the field's editing keys (Insert toggles inserting), then Enter.
lines = open(work + '/weap.orig', 'rb').read().decode('latin-1').split('\r\n')[:-1]
name = dict(l.split(',', 1) for l in lines)['4576']
field, c, inserting, renaming = list(name.ljust(30)[:30]), 0, False, []
def remove_at(i):
    del field[i]
    field.append(' ')
for _ in range(2500):
    r = rand(20)
    if r < 11:
        k = 'abcdefghijklmnopqrstuvwxyz0123456789    '[rand(40)]
        renaming.append('Space' if k == ' ' else k)
        if c < 30:
            if inserting:
                field.insert(c, k)
                field.pop()
            else:
                field[c] = k
            c += 1
        continue
    k = ['Left', 'Left', 'Right', 'Right', 'Home', 'End', 'BSpace', 'BSpace', 'DC'][r - 11]
    if k == 'BSpace' and c > 0:
        remove_at(c - 1)
        c -= 1
    elif k == 'DC' and c < 30:
        remove_at(c)
    elif k == 'Left' and c > 0:
        c -= 1
    elif k == 'Right' and c < 29:
        c += 1
    elif k == 'Home':
        c = 0
    elif k == 'End':
        ends = [i + 1 for i in range(30) if field[i] != ' ']
        c = ends[-1] if ends else 30
    renaming.append(k)
    if rand(50) == 0:
        renaming.append('IC')
        inserting = not inserting
new_name = ''.join(field).strip(' ')
assert new_name, 'the walk blanked the name: choose another seed'
saved_db = ''.join(l + '\r\n' for l in lines if not l.startswith('4576,'))
saved_db = '4576,' + new_name + '\r\n' + saved_db

# The marked slot gets code 4444 by F10, then 4321 rounds after the typing.
slots[marked][0] = 4444
slots[marked][1] = 4321
open(work + '/walk.keys', 'w').write('\n'.join(walk) + '\n')
open(work + '/typing.keys', 'w').write('\n'.join(typing) + '\n')
open(work + '/renaming.keys', 'w').write('\n'.join(renaming) + '\n')
open(work + '/weap.expected', 'wb').write(saved_db.encode('latin-1'))
open(work + '/expected.txt', 'w').write('\n'.join([
    'Helicopter:[%d] %s' % (h, names[h]),
    '%2d  │4444 ' % row,
    prompt + text,
    '║[  1] %-32s║' % new_name]) + '\n')
open(work + '/expected.slots', 'w').write(''.join('%d=%d,%d,%d\n' % (i, *slots[i]) for i in SLOTS))
PY
mapfile -t walk < "$WORK/walk.keys"
mapfile -t typing < "$WORK/typing.keys"
mapfile -t renaming < "$WORK/renaming.keys"
mapfile -t expected < "$WORK/expected.txt"

start_koredit
wait_for "Enter Choice"
keys Enter
wait_for "Helicopter:[1] Apache"

# The whole walk and the F10 answer after it, sent at once.
"${TMUX_CMD[@]}" send-keys -t e2e -- "${walk[@]}" F10 4 4 4 4 Enter
wait_for "${expected[1]}" 60
[ "$(screen_text | sed -n 1p | cut -c1-40 | sed 's/ *$//')" = "${expected[0]}" ] || fail "the helicopter after the walk: want ${expected[0]}"

# The rounds prompt and its typing, at once; row 23 shows the echo.
"${TMUX_CMD[@]}" send-keys -t e2e -- r "${typing[@]}"
for ((i = 0; i < 300; i++)); do
  [ "$(screen_text | sed -n 23p | sed 's/ *$//')" = "${expected[2]}" ] && break
  sleep 0.1
done
[ "$(screen_text | sed -n 23p | sed 's/ *$//')" = "${expected[2]}" ] || fail "the typed echo: want '${expected[2]}'"

# Clear the answer and give one that fits.
clear=()
for ((i = 0; i < 80; i++)); do clear+=(BSpace); done
"${TMUX_CMD[@]}" send-keys -t e2e -- "${clear[@]}" 4 3 2 1 Enter
wait_for "│4444        4321 "

# The rename field: Ctrl+J and the whole editing at once.
keys Enter
wait_for "Ctrl-Enter=Edit DB Name"
"${TMUX_CMD[@]}" send-keys -t e2e -- C-j "${renaming[@]}" Enter
wait_for "${expected[3]}" 30
keys Escape
wait_for "│4444        4321 "
keys Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end
cmp -s "$GAME/WEAP.DB" "$WORK/weap.expected" || { diff <(cat -A "$WORK/weap.expected") <(cat -A "$GAME/WEAP.DB") >&2; fail "WEAP.DB after the renaming"; }

mapfile -t expected_slots < "$WORK/expected.slots"
checks slots "$GAME/kor.exe" "$WORK/kor.orig" "${expected_slots[@]}" || fail "kor.exe bytes"
echo "key burst end-to-end: passed"
