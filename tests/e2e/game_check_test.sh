#!/usr/bin/env bash
# A game folder without its program: koredit creates an empty kor.exe, and
# Q S asks before it writes into it; a key other than S goes back to the
# menu with nothing written, and Esc Q says the file stays empty. --import
# and --set refuse such a file unless --force is given, and say that none
# is left. The demo folder's kor.exe passes: --list starts with its table.
# Another build, whose bytes at the slot offsets are program code: the note
# at start at 80 x 24, the question, --import refused, and --restore refusing
# its original unless forced.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

make_game
run 0 --list game
head -1 "$WORK/out" | grep -q "^helicopter  slot" || fail "--list of the demo folder: $(head -1 "$WORK/out")"
rm "$GAME/kor.exe" "$GAME/README.DOC"

# A folder holding only WEAP.DB: the menu says so at start, until a key.
start_koredit
wait_for "Enter Choice"
[[ -f $GAME/kor.exe && ! -s $GAME/kor.exe ]] || fail "kor.exe was not created empty"
[ "$(screen_text | sed -n '12,13p')" = "kor.exe is not a DOS program of 237,813 bytes or more (it is empty: koredit
created it, as the folder held no game file): Q S asks before it writes into it." ] ||
  fail "the note at start: $(screen_text | sed -n '12,13p')"
keys R
wait_for "R set all forty slots"
screen_text | grep -qF "kor.exe is not a DOS program" && fail "the note stayed after a key"
keys Q
wait_for "S=Quit and Save, Anything else goes to main menu."
keys s
wait_for "kor.exe is not a DOS program of 237,813 bytes or more (it is empty: koredit"
screen_text | grep -qx "created it, as the folder held no game file): *" || fail "the question's second row"
screen_text | grep -qx "S=Save anyway, Anything else goes to main menu. *" || fail "the question's choice"
keys n
wait_for "Enter Choice"
screen_text | grep -qF "S=Save anyway" && fail "the question is still shown"
[ ! -s "$GAME/kor.exe" ] || fail "kor.exe written after n"
[ -e "$GAME/kor.exe.orig" ] && fail "a backup made after n"
quit_without_saving
expect_clean_end
[[ -f $GAME/kor.exe && ! -s $GAME/kor.exe ]] || fail "kor.exe written or removed after Esc Q"
screen_joined | grep -qF "koredit: kor.exe was not there; koredit created it empty and it stays empty; WEAP.DB left as it was" ||
  fail "the end line: $(screen_joined)"
end_run

# A 5,000-byte text file named KOR.EXE: the same note, with its reason.
make_game
rm "$GAME/kor.exe"
head -c 5000 /dev/zero | tr '\0' 'x' >"$GAME/KOR.EXE"
start_koredit
wait_for "Enter Choice"
[ "$(screen_text | sed -n '12,13p')" = "KOR.EXE is not a DOS program of 237,813 bytes or more (it is 5,000 bytes): Q S
asks before it writes into it." ] || fail "the note for KOR.EXE: $(screen_text | sed -n '12,13p')"
quit_without_saving
expect_clean_end
end_run

# --import into a folder without kor.exe: refused, and the folder as it was;
# with --force the records are written.
make_game
rm "$GAME/kor.exe"
printf '# koredit loadout 1\n[Apache]\n2 weapon 15 rounds 8 shots 1\n' >"$WORK/a.txt"
run 1 --import a.txt game
diff - "$WORK/err" <<'ERR' || fail "--import into no game file said otherwise"
koredit: kor.exe was not there, and koredit made none: --force creates it and imports into it
ERR
[ -e "$GAME/kor.exe" ] && fail "a refused --import left kor.exe"
run 1 --set "Apache 2 rounds 8" game
[ "$(cat "$WORK/err")" = "koredit: kor.exe was not there, and koredit made none: --force creates it and imports into it" ] ||
  fail "--set into no game file: $(cat "$WORK/err")"
[ -e "$GAME/kor.exe" ] && fail "a refused --set left kor.exe"
run 0 --import a.txt --force game
head -1 "$WORK/out" | grep -qF "koredit: kor.exe is not a DOS program" || fail "--import --force: $(cat "$WORK/out")"
[ "$(stat -c %s "$GAME/kor.exe")" = 237813 ] || fail "--import --force did not write the records"
end_run

# Another build: the demo's kor.exe with program code over 28 of its records.
make_game
python3 - "$GAME/kor.exe" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
data[237610:237610 + 140] = bytes([0x55, 0x8B, 0xEC, 0x83, 0xEC]) * 28
open(sys.argv[1], 'wb').write(data)
PY
cp "$GAME/kor.exe" "$WORK/kor.other"
reason="kor.exe's loadout area does not read as a loadout: only 12 of 40 records hold a weapon of the table or are empty (this may be another build of the game; koredit knows the loadout area of one build only)"
WINDOW_ROWS=24 start_koredit
wait_for "Enter Choice"
[ "$(screen_text | sed -n '12,14p')" = "kor.exe's loadout area does not read as a loadout: only 12 of 40 records hold a
weapon of the table or are empty (this may be another build of the game; koredit
knows the loadout area of one build only): Q S asks before it writes into it." ] ||
  fail "the note at start: $(screen_text | sed -n '12,14p')"
keys R
wait_for "R set all forty slots"
keys Q
wait_for "S=Quit and Save, Anything else goes to main menu."
keys s
wait_for "knows the loadout area of one build only):"
screen_text | grep -qx "S=Save anyway, Anything else goes to main menu. *" || fail "the question's choice"
keys Escape
wait_for "Enter Choice"
cmp -s "$GAME/kor.exe" "$WORK/kor.other" || fail "kor.exe written after Esc"
[ -e "$GAME/kor.exe.orig" ] && fail "a backup made after Esc"
quit_without_saving
expect_clean_end

run 1 --import a.txt game
[ "$(cat "$WORK/err")" = "koredit: $reason: --force imports into it anyway" ] || fail "--import: $(cat "$WORK/err")"
cmp -s "$GAME/kor.exe" "$WORK/kor.other" || fail "kor.exe written by a refused --import"
run 0 --import a.txt --force game
[ "$(head -1 "$WORK/out")" = "koredit: $reason" ] || fail "--import --force: $(head -1 "$WORK/out")"
cmp -s "$GAME/kor.exe.orig" "$WORK/kor.other" || fail "the backup is not the original"

# Its original fails the same check: --restore refuses it, --force puts it back.
run 1 --restore game
[ "$(cat "$WORK/err")" = "koredit: kor.exe.orig is not a backup: its${reason#kor.exe\'s}; nothing restored (--force restores it anyway)" ] ||
  fail "--restore: $(cat "$WORK/err")"
cmp -s "$GAME/kor.exe" "$WORK/kor.other" && fail "--restore put the backup back"
run 0 --restore --force game
[ "$(head -1 "$WORK/out")" = "koredit: kor.exe.orig${reason#kor.exe}" ] || fail "--restore --force: $(head -1 "$WORK/out")"
cmp -s "$GAME/kor.exe" "$WORK/kor.other" || fail "--restore --force did not put the original back"
echo "game file check end-to-end: passed"
