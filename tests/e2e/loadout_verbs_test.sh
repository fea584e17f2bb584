#!/usr/bin/env bash
# The command-line verbs on the real binary, with no terminal at all (no
# TERM, input from /dev/null, output to files): --list, --export, an edit of
# the file, --import (--dry-run first), --diff against the file, the
# defaults and the backup; WEAP.DB is never written; a wrong file or command
# line changes nothing and says why.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

make_game
cp "$GAME/WEAP.DB" "$WORK/weap.before"

run 0 --list game
[ "$(wc -l < "$WORK/out")" = 41 ] || fail "--list: not a heading and forty slots"
grep -qx "Apache      3     15      5192    8       1      HellFire" "$WORK/out" || fail "--list: Apache 3"
[ -s "$WORK/err" ] && fail "--list wrote on standard error"

run 0 --export a.txt game
head -2 "$WORK/a.txt" | grep -qx "# koredit loadout 1" || fail "--export: no version line"
grep -q "^3   weapon 15    rounds 8       shots 1    # HellFire$" "$WORK/a.txt" || fail "--export: Apache 3"
run 0 --export - game
cmp -s "$WORK/out" "$WORK/a.txt" || fail "--export - differs from the file"

# The Black Hawk's slot 4 gets sixteen Stingers; the Apache's slot 2 a raw code.
python3 - "$WORK/a.txt" <<'PY'
import sys
path = sys.argv[1]
lines = open(path).read().split('\n')
section = None
for i, line in enumerate(lines):
    if line.startswith('['):
        section = line
    elif section == '[Black Hawk]' and line.startswith('4 '):
        lines[i] = '4 weapon 16 rounds 16 shots 1   # the Black Hawk with sixteen Stingers'
    elif section == '[Apache]' and line.startswith('2 '):
        lines[i] = '2 code -3100 rounds 5 shots 0'
open(path, 'w').write('\r\n'.join(lines))
PY

run 0 --import a.txt --dry-run game
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "--dry-run wrote kor.exe"
[ -e "$GAME/kor.exe.orig" ] && fail "--dry-run made a backup"
[ "$(tail -1 "$WORK/out")" = "nothing written (dry run)" ] || fail "--dry-run's last line: $(tail -1 "$WORK/out")"
head -n -1 "$WORK/out" >"$WORK/dry"

run 0 --import a.txt game
head -n -1 "$WORK/out" | cmp -s - "$WORK/dry" || fail "--import said other changes than --dry-run"
diff - "$WORK/out" <<'OUT' || fail "--import said other changes"
Apache 2: 0 0 0 («««─── Null Item [Don't Edit] ───»»») -> -3100 5 0 (««« Unknown Item [problem?] »»»)
Black Hawk 4: 5148 8 1 (TOW) -> 5236 16 1 (Stinger)
kept the original as kor.exe.orig
OUT
cmp -s "$GAME/kor.exe.orig" "$WORK/kor.orig" || fail "--import kept no backup of the original"
checks slots "$GAME/kor.exe" "$WORK/kor.orig" 2=-3100,5,0 13=5236,16,1 || fail "--import did not change exactly the two slots"

# --diff reads as the change that made the game file: the base first.
run 0 --diff --against a.txt game
diff - "$WORK/out" <<<"a.txt -> kor.exe
no differences" || fail "--diff against the imported file"
run 0 --diff game
diff - "$WORK/out" <<'OUT' || fail "--diff against the defaults"
defaults -> kor.exe
Apache 2: 0 0 0 («««─── Null Item [Don't Edit] ───»»») -> -3100 5 0 (««« Unknown Item [problem?] »»»)
Black Hawk 4: 5148 8 1 (TOW) -> 5236 16 1 (Stinger)
OUT
run 0 --diff --against=game/kor.exe.orig game
[ "$(head -1 "$WORK/out")" = "game/kor.exe.orig -> kor.exe" ] || fail "--diff against the backup: $(head -1 "$WORK/out")"
grep -q "^Black Hawk 4: 5148 8 1 (TOW) -> 5236 16 1 (Stinger)$" "$WORK/out" || fail "--diff against the backup"

# A file with mistakes changes nothing and names each line and column.
printf '# koredit loadout 1\n[Apache]\n3 weapon 15 rounds 8 shots 300\n[Chinook]\n' >"$WORK/bad.txt"
cp "$GAME/kor.exe" "$WORK/kor.now"
run 1 --import bad.txt game
diff - "$WORK/err" <<'ERR' || fail "--import of a bad file said otherwise"
koredit: bad.txt:3:28: shots must be 0 to 255, not 300
koredit: bad.txt:4:2: there is no helicopter named Chinook (the helicopters are Apache, Black Hawk, KOR and Osprey)
ERR
[ -s "$WORK/out" ] && fail "--import of a bad file wrote on standard output"
cmp -s "$GAME/kor.exe" "$WORK/kor.now" || fail "a bad file changed kor.exe"

# Wrong command lines: status 2, the reason and the usage.
run 2 --import
grep -qx "koredit: --import needs a FILE" "$WORK/err" || fail "--import without a file: $(cat "$WORK/err")"
run 2 --list --export a.txt
grep -qx "koredit: --list and --export cannot be used together" "$WORK/err" || fail "two verbs: $(cat "$WORK/err")"
run 2 --dry-run game
run 1 --list "$WORK/nowhere"
grep -q "^koredit: cannot work in " "$WORK/err" || fail "a folder that is not there"

cmp -s "$GAME/WEAP.DB" "$WORK/weap.before" || fail "a verb wrote WEAP.DB"
echo "loadout verbs end-to-end: passed"
