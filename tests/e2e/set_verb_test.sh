#!/usr/bin/env bash
# koredit --set on the real binary with no terminal: several slots at once
# with the backup and the changes printed, a weapon by its name, a partial
# line, --dry-run, one bad setting of three changing nothing, and the exit
# statuses of each.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

make_game

run 0 --set "Black Hawk 4 weapon 16 rounds 16" --set "KOR 5 rounds 99" --dry-run game
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "--dry-run wrote kor.exe"
[ -e "$GAME/kor.exe.orig" ] && fail "--dry-run made a backup"
[ "$(tail -n 1 "$WORK/out")" = "nothing written (dry run)" ] || fail "--dry-run's last line: $(tail -n 1 "$WORK/out")"
head -n -1 "$WORK/out" >"$WORK/dry"

# One bad setting of three: its number and column, and nothing written.
run 1 --set "Apache 3 weapon \"Stinger\"" --set "Osprey 1 shots 300" --set "KOR 5 rounds 99" game
diff - "$WORK/err" <<<"koredit: --set 2:16: shots must be 0 to 255, not 300" || fail "the bad setting said otherwise"
[ -s "$WORK/out" ] && fail "a refused --set wrote on standard output"
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "a refused --set changed kor.exe"
run 1 --set "Apache 3 weapon \"sting\"" game
grep -qx 'koredit: --set 1:17: no weapon in WEAP.DB is named "sting" (names like it: weapon 16 "Stinger")' "$WORK/err" \
  || fail "a name that is no weapon's: $(cat "$WORK/err")"

run 0 --set "Black Hawk 4 weapon 16 rounds 16" --set "KOR 5 rounds 99" game
head -n -1 "$WORK/out" | cmp -s - "$WORK/dry" || fail "--set said other changes than --dry-run"
[ "$(tail -n 1 "$WORK/out")" = "kept the original as kor.exe.orig" ] || fail "--set's last line: $(tail -n 1 "$WORK/out")"
cmp -s "$GAME/kor.exe.orig" "$WORK/kor.orig" || fail "--set kept no backup of the original"
checks slots "$GAME/kor.exe" "$WORK/kor.orig" 13:code=5236,rounds=16 27:rounds=99 || fail "--set did not change exactly what it named"

# The weapon by name, in the form a shell script writes it.
run 0 --set "Apache 3 weapon \"Stinger\" rounds 16" game
grep -qx "Apache 3: 5192 8 1 (HellFire) -> 5236 16 1 (Stinger)" "$WORK/out" || fail "--set by name: $(cat "$WORK/out")"
run 0 --set "apache 3 weapon 16 rounds 16 shots 1" game
diff - "$WORK/out" <<<"no differences" || fail "the same slot again"

run 2 --set
grep -qx "koredit: --set needs a SLOT-LINE" "$WORK/err" || fail "--set without a value: $(cat "$WORK/err")"
run 2 --set "KOR 1 empty" --import a.txt game
echo "--set end-to-end: passed"
