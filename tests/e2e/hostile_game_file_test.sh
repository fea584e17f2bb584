#!/usr/bin/env bash
# kor.exe files that are not what they should be, and still work: a link to
# a file elsewhere, files too short, one of several megabytes; and files put
# in the place of the ones read while koredit runs. Each save writes what it
# should and nothing else, or says why it writes nothing.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"
# shellcheck source=list_steps.sh
source "$(dirname "$0")/list_steps.sh"

# Starts koredit and steps slot 1 from weapon 10 to 11 (code 4972 to 5016),
# back at the main menu.
step_slot_1() {
  start_koredit
  wait_for "Enter Choice"
  step_apache_1
}

# The same, then Q S and a clean end.
step_slot_1_and_save() {
  step_slot_1
  quit_and_save
  expect_clean_end
}

# A link to a good file elsewhere: Q S writes through the link, which stays.
make_game
mkdir "$WORK/elsewhere"
mv "$GAME/kor.exe" "$WORK/elsewhere/kor.exe"
ln -s "$WORK/elsewhere/kor.exe" "$GAME/kor.exe"
step_slot_1_and_save
[ "$(readlink "$GAME/kor.exe")" = "$WORK/elsewhere/kor.exe" ] || fail "kor.exe is no longer the link"
checks slots "$WORK/elsewhere/kor.exe" "$WORK/kor.orig" 1:code=5016 || fail "the linked kor.exe"
end_run
rm -rf "$WORK/elsewhere"

# Shorter than the slot area: the demo file cut after LENGTH bytes. Slot
# bytes past the end read as 0; Q S asks first, as the file cannot be the
# game's program, and after S writes every record back at its offset, so
# the file grows to the end of the last record, the gap before it zero.
for cut in "0|it is empty" "10|it is 10 bytes" "237700|it is 237,700 bytes"; do
  length=${cut%%|*}
  make_game
  truncate -s "$length" "$GAME/kor.exe"
  cp "$GAME/kor.exe" "$WORK/kor.short"
  start_koredit
  wait_for "Enter Choice"
  keys Enter
  if [ "$length" -gt 237610 ]; then wait_for " 1  │4972        1200 "; else wait_for " 1  │ -           - "; fi
  keys Escape
  wait_for "Enter Choice"
  keys Q
  wait_for "S=Quit and Save"
  keys s
  wait_for "(${cut#*|})"
  wait_for "S=Save anyway"
  keys s
  wait_exit
  expect_clean_end
  python3 - "$GAME/kor.exe" "$WORK/kor.short" "$WORK/kor.orig" <<'PY' || fail "kor.exe cut at $length bytes"
import sys
new, short, demo = (open(p, 'rb').read() for p in sys.argv[1:4])
from kor_image import slot_position as pos
expected = bytearray(short + bytes(237813 - len(short)))
for i in range(1, 41):
    for b in range(pos(i), pos(i) + 5):
        expected[b] = demo[b] if b < len(short) else 0
assert new == bytes(expected), [b for b in range(len(expected)) if b >= len(new) or new[b] != expected[b]][:5]
PY
  end_run
done

# Several megabytes: a DOS program of noise all through, the demo's slot
# records at their offsets. Q S after one change writes that change and
# nothing else, with no question.
make_game
noise kor.exe 4194304 "$GAME/kor.exe"
python3 - "$GAME/kor.exe" "$WORK/kor.orig" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
demo = open(sys.argv[2], 'rb').read()
data[237610:237813] = demo[237610:237813]
data[0:2] = b'MZ'
open(sys.argv[1], 'wb').write(data)
PY
cp "$GAME/kor.exe" "$WORK/kor.long"
step_slot_1_and_save
checks slots --size 4194304 "$GAME/kor.exe" "$WORK/kor.long" 1:code=5016 || fail "the long kor.exe"
end_run

# --- Files put in the place of the ones read, while koredit runs ----------

# WEAP.DB swapped for a link to a file outside the folder while the menu
# waits (a weapon renamed, so that Esc Q has WEAP.DB to write): Esc Q does
# not save through it, says why and comes back to the menu. Then kor.exe
# replaced by a copy: Q S writes into neither file. With the names leading
# to the files read again, Q S saves the edits kept.
make_game
mkdir "$WORK/outside"
echo "not to be touched" > "$WORK/outside/file"
step_slot_1
rename_weapon_1 Renamed
mv "$GAME/WEAP.DB" "$WORK/weap.kept"
ln -s "$WORK/outside/file" "$GAME/WEAP.DB"
keys Escape
wait_for "Q=quit"
keys q
wait_for "WEAP.DB changed since koredit started: it is now a link to another file"
keys x
wait_for "Enter Choice"
[ "$(cat "$WORK/outside/file")" = "not to be touched" ] || fail "the save went through the link"
rm "$GAME/WEAP.DB"
mv "$WORK/weap.kept" "$GAME/WEAP.DB"
mv "$GAME/kor.exe" "$WORK/kor.kept"
cp "$WORK/kor.kept" "$GAME/kor.exe"
keys Q
wait_for "S=Quit and Save"
keys s
wait_for "kor.exe changed since koredit started: another file was put in its place"
keys x
wait_for "Enter Choice"
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "the copy put in the place of kor.exe was written"
cmp -s "$WORK/kor.kept" "$WORK/kor.orig" || fail "the kor.exe opened was written"
cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "WEAP.DB saved after kor.exe failed"
rm "$GAME/kor.exe"
mv "$WORK/kor.kept" "$GAME/kor.exe"
quit_and_save
expect_clean_end
checks slots "$GAME/kor.exe" "$WORK/kor.orig" 1:code=5016 || fail "the edit kept through the refusals"
grep -qF "Renamed" "$GAME/WEAP.DB" || fail "the rename kept through the refusals"
cmp -s "$GAME/WEAP.DB.orig" "$WORK/weap.orig" || fail "WEAP.DB's original"
[ "$(entries "$GAME" | sort | tr '\n' ' ')" = "README.DOC WEAP.DB WEAP.DB.orig kor.exe kor.exe.orig " ] || fail "files left: $(entries "$GAME")"
end_run
rm -rf "$WORK/outside"

echo "hostile game file end-to-end: passed"
