#!/usr/bin/env bash
# A game folder as it came from DOS, its files named in upper case: koredit
# edits KOR.EXE and creates no kor.exe, keeps KOR.EXE.orig before the first
# save and never after, and --restore puts it back.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"


make_game
mv "$GAME/kor.exe" "$GAME/KOR.EXE"
mv "$GAME/WEAP.DB" "$GAME/weap.db"
rm "$GAME/README.DOC"
printf 'The help of this DOS folder\r\n' > "$GAME/Readme.Doc"  # not the text installed with koredit

# The slots shown are KOR.EXE's, the help is Readme.Doc.
start_koredit xterm-256color
wait_for "Enter Choice"
keys Enter
wait_for "Helicopter:[1] Apache"
screen_text | grep -q "^ 1  │4972  *1200  *10  *│30 mm Chain Gun (Apache)" || fail "slot 1 is not KOR.EXE's"
keys Right          # slot 1: weapon 10 -> 11
keys Escape
wait_for "Enter Choice"
keys '?'
wait_for "The help of this DOS folder"
keys Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end
[ -e "$GAME/kor.exe" ] && fail "a second game file kor.exe was created"
[ -e "$GAME/WEAP.DB" ] && fail "WEAP.DB was written beside weap.db"
cmp -s "$GAME/KOR.EXE.orig" "$WORK/kor.orig" || fail "KOR.EXE.orig is not the file as it was"
checks slots "$GAME/KOR.EXE" "$WORK/kor.orig" 1=5016,1200,10 || fail "Q S did not change exactly slot 1 of KOR.EXE"
entries "$GAME" | sort | tr '\n' ' ' | grep -qx "KOR.EXE KOR.EXE.orig Readme.Doc weap.db " || fail "files left: $(entries "$GAME")"
cp "$GAME/KOR.EXE" "$WORK/first.save"
next_run

# A second save leaves the backup as it was.
start_koredit xterm
wait_for "Enter Choice"
keys Enter
wait_for "Helicopter:[1] Apache"
keys Down Down Delete Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end
cmp -s "$GAME/KOR.EXE.orig" "$WORK/kor.orig" || fail "the second save changed KOR.EXE.orig"
cmp -s "$GAME/KOR.EXE" "$WORK/first.save" && fail "the second save wrote nothing"

# --restore needs no terminal, says which slots it changes and puts the
# original back.
"$KOREDIT" --restore "$GAME" </dev/null >"$WORK/out" 2>"$WORK/err" || fail "--restore failed: $(cat "$WORK/err")"
[ -s "$WORK/err" ] && fail "--restore wrote on standard error: $(cat "$WORK/err")"
diff - "$WORK/out" <<'OUT' || fail "--restore said other changes"
Apache 1: 5016 1200 10 (20 mm Chain Gun (KOR)) -> 4972 1200 10 (30 mm Chain Gun (Apache))
Apache 3: 0 0 0 («««─── Null Item [Don't Edit] ───»»») -> 5192 8 1 (HellFire)
restored KOR.EXE from KOR.EXE.orig
OUT
cmp -s "$GAME/KOR.EXE" "$WORK/kor.orig" || fail "--restore did not bring KOR.EXE back"
"$KOREDIT" --restore "$GAME" </dev/null >"$WORK/out" 2>&1 || fail "a second --restore failed"
grep -qx "KOR.EXE is the same as KOR.EXE.orig: nothing to restore" "$WORK/out" || fail "second --restore: $(cat "$WORK/out")"

# Without a backup: one line on standard error and status 1.
rm "$GAME/KOR.EXE.orig"
status=0
"$KOREDIT" --restore "$GAME" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
[ "$status" = 1 ] || fail "--restore without a backup: status $status"
diff - "$WORK/err" <<<"koredit: File not found: KOR.EXE.orig" || fail "--restore without a backup said otherwise"
[ -s "$WORK/out" ] && fail "--restore without a backup wrote on standard output"
cmp -s "$GAME/KOR.EXE" "$WORK/kor.orig" || fail "--restore without a backup changed KOR.EXE"

# Two files that answer to kor.exe: start-up names them and opens neither.
next_run
cp "$GAME/KOR.EXE" "$GAME/Kor.exe"
start_koredit xterm
wait_for "kor.exe matches more than one file: KOR.EXE, Kor.exe"
wait_for "Hit any key to return to system"
keys x
wait_exit
[ "$(exit_status)" = 1 ] || fail "an ambiguous game file: status $(exit_status)"
[ -e "$GAME/kor.exe" ] && fail "kor.exe created beside KOR.EXE and Kor.exe"
echo "DOS game folder end-to-end: passed"
