#!/usr/bin/env bash
# The verbs of koredit.exe on what only Windows has: a game folder named
# with a drive letter and backslashes, a folder name outside ASCII (UTF-16
# at the system's calls), the DOS file names in upper case, --set and
# --restore with the game file's bytes checked, and the lines on standard
# output ending as on Linux.
# shellcheck source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh" "$@"

# Z: is the root of the Linux file system under wine.
# shellcheck disable=SC1003 # tr reads '\\' as one backslash
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

make_game
FOLDER="$WORK/Spiele – Hubschrauber ✈"
mv "$GAME" "$FOLDER"
mv "$FOLDER/kor.exe" "$FOLDER/KOR.EXE"
mv "$FOLDER/WEAP.DB" "$FOLDER/Weap.Db"
WIN_FOLDER=$(windows_path "$FOLDER")

run 0 --list "$WIN_FOLDER"
[ "$(wc -l < "$WORK/out")" = 41 ] || fail "--list: not a heading and forty slots"
grep -q $'\r' "$WORK/out" && fail "--list wrote CR before its line ends"
grep -qx "Apache      3     15      5192    8       1      HellFire" "$WORK/out" || fail "--list: Apache 3"

run 0 --export "$(windows_path "$WORK/a.txt")" "$WIN_FOLDER"
run 0 --export - "$WIN_FOLDER"
cmp -s "$WORK/out" "$WORK/a.txt" || fail "--export - differs from the file"

run 0 --set "Black Hawk 4 weapon 16 rounds 16" "$WIN_FOLDER"
grep -qx "kept the original as KOR.EXE.orig" "$WORK/out" || fail "--set kept no backup: $(cat "$WORK/out")"
cmp -s "$FOLDER/KOR.EXE.orig" "$WORK/kor.orig" || fail "the backup is not the original"
[ -e "$FOLDER/kor.exe" ] && fail "--set made a kor.exe beside KOR.EXE"
checks slots "$FOLDER/KOR.EXE" "$WORK/kor.orig" 13=5236,16,1 || fail "--set did not change exactly one slot"
all_entries "$FOLDER" | grep -q koredit-tmp && fail "a temporary file was left in the game folder"

run 0 --diff --against "$(windows_path "$WORK/a.txt")" "$WIN_FOLDER"
grep -q "^Black Hawk 4: 5148 8 1 (TOW) -> 5236 16 1 (Stinger)$" "$WORK/out" || fail "--diff: $(cat "$WORK/out")"

run 0 --import "$(windows_path "$WORK/a.txt")" "$WIN_FOLDER"
cmp -s "$FOLDER/KOR.EXE" "$WORK/kor.orig" || fail "--import of the exported file did not bring the slots back"
cmp -s "$FOLDER/KOR.EXE.orig" "$WORK/kor.orig" || fail "--import replaced the backup"

run 0 --set "Apache 1 rounds 3" "$WIN_FOLDER"
run 0 --restore "$WIN_FOLDER"
grep -qx "restored KOR.EXE from KOR.EXE.orig" "$WORK/out" || fail "--restore: $(cat "$WORK/out")"
cmp -s "$FOLDER/KOR.EXE" "$WORK/kor.orig" || fail "--restore did not bring KOR.EXE back"
cmp -s "$FOLDER/Weap.Db" "$WORK/weap.orig" || fail "a verb wrote WEAP.DB"
run 0 --restore "$WIN_FOLDER"
grep -qx "KOR.EXE is the same as KOR.EXE.orig: nothing to restore" "$WORK/out" || fail "second --restore: $(cat "$WORK/out")"

# A folder that is not there, and a wrong command line, say so in one line.
run 1 --list "$(windows_path "$WORK/none")"
{ [ "$(wc -l < "$WORK/err")" = 1 ] && grep -q "^koredit: " "$WORK/err"; } || fail "a missing folder: $(cat "$WORK/err")"
run 2 --lists "$WIN_FOLDER"
head -1 "$WORK/err" | grep -q "^koredit: " || fail "a wrong option: $(cat "$WORK/err")"
echo "PASS"
