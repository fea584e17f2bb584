#!/usr/bin/env bash
# A game folder without its program: koredit creates an empty kor.exe, and
# Q S asks before it writes into it; a key other than S goes back to the
# menu with nothing written. --import refuses such a file unless --force is
# given. The demo folder's kor.exe passes: --list starts with its table.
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
[ ! -s "$GAME/kor.exe" ] || fail "kor.exe written after Esc Q"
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
koredit: kor.exe is not a DOS program of 237,813 bytes or more (it is empty: koredit created it, as the folder held no game file): --force imports into it anyway
ERR
[ -e "$GAME/kor.exe" ] && fail "a refused --import left kor.exe"
run 0 --import a.txt --force game
head -1 "$WORK/out" | grep -qF "koredit: kor.exe is not a DOS program" || fail "--import --force: $(cat "$WORK/out")"
[ "$(stat -c %s "$GAME/kor.exe")" = 237813 ] || fail "--import --force did not write the records"
echo "game file check end-to-end: passed"
