#!/usr/bin/env bash
# The verbs on devices, under a memory limit, with hostile names and killed
# half-way: --export to /dev/stdout, a pipe or a process substitution writes
# to it as `cat > FILE` would; endless input ends in one line and status 1;
# a file name never reaches the terminal raw; an option is not taken for a
# file; no temporary file outlives the next run.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

make_game

# 1. /dev/stdout inside a redirect keeps what the shell wrote around it.
{ echo HEADER; "$KOREDIT" --export /dev/stdout "$GAME"; echo FOOTER; } > "$WORK/all.txt"
[ "$(head -1 "$WORK/all.txt")" = HEADER ] || fail "HEADER lost: $(head -2 "$WORK/all.txt")"
[ "$(sed -n 2p "$WORK/all.txt")" = "# koredit loadout 1" ] || fail "the loadout is not after HEADER"
[ "$(tail -1 "$WORK/all.txt")" = FOOTER ] || fail "FOOTER lost"
# ... and the log a run appends its errors to.
echo "earlier line" > "$WORK/run.log"
"$KOREDIT" --export /dev/stderr "$GAME" 2>> "$WORK/run.log"
[ "$(head -1 "$WORK/run.log")" = "earlier line" ] || fail "the log was started over"
# Into a pipe, and into a process substitution.
lines=$("$KOREDIT" --export /dev/stdout "$GAME" | wc -l)
[ "$lines" -gt 40 ] || fail "into a pipe: $lines lines"
"$KOREDIT" --export >(wc -l > "$WORK/counted") "$GAME" || fail "into a process substitution"
for _ in $(seq 50); do [ -s "$WORK/counted" ] && break; sleep 0.02; done
[ "$(cat "$WORK/counted")" -gt 40 ] || fail "the process substitution got $(cat "$WORK/counted")"
# A FIFO given as FILE is written to as it is.
mkfifo "$WORK/fifo"
cat "$WORK/fifo" > "$WORK/from-fifo" &
"$KOREDIT" --export "$WORK/fifo" "$GAME" || fail "into a FIFO"
wait
head -1 "$WORK/from-fifo" | grep -q '^# koredit loadout 1$' || fail "the FIFO's reader got nothing"
[ -p "$WORK/fifo" ] || fail "the FIFO was replaced"

# 2. Endless input under a memory limit: a clear line and status 1, never
#    an abort.
status=0
yes | prlimit --as=1000000000 "$KOREDIT" --import - --dry-run "$GAME" > "$WORK/out" 2> "$WORK/err" || status=$?
[ "$status" = 1 ] || fail "endless input: status $status: $(cat "$WORK/err")"
[ "$(cat "$WORK/err")" = "koredit: - is larger than 1 MB, the most koredit reads of a loadout file" ] \
  || fail "endless input: $(cat "$WORK/err")"
# A sparse game file far larger than a game's: the backup is refused, not read.
cp "$GAME/kor.exe" "$WORK/kor.keep"
truncate -s 8G "$GAME/kor.exe"
printf '# koredit loadout 1\n[Apache]\n1 weapon 2 rounds 5 shots 1\n' > "$WORK/one.txt"
status=0
prlimit --as=1000000000 "$KOREDIT" --import "$WORK/one.txt" "$GAME" > "$WORK/out" 2> "$WORK/err" || status=$?
[ "$status" = 1 ] || fail "an 8 GB kor.exe: status $status"
grep -qF "is larger than 16 MB" "$WORK/err" || fail "an 8 GB kor.exe: $(cat "$WORK/err")"
cp "$WORK/kor.keep" "$GAME/kor.exe"
cp "$WORK/kor.keep" "$GAME/kor.exe.orig"
truncate -s 8G "$GAME/kor.exe.orig"
status=0
prlimit --as=1000000000 "$KOREDIT" --restore "$GAME" > "$WORK/out" 2> "$WORK/err" || status=$?
[ "$status" = 1 ] || fail "an 8 GB backup: status $status"
grep -qF "is larger than 16 MB" "$WORK/err" || fail "an 8 GB backup: $(cat "$WORK/err")"
# Memory that runs out within the bounds (a 16 MB backup, a limit too low
# to hold it and the game file): one line, status 1, nothing written.
python3 - "$GAME" <<'PY'
import sys
game = sys.argv[1]
data = open(game + '/kor.exe', 'rb').read()
big = data + b'\0' * (16 * 1024 * 1024 - len(data))
open(game + '/kor.exe.orig', 'wb').write(big)
changed = bytearray(big)
changed[1000] ^= 1
open(game + '/kor.exe', 'wb').write(changed)
PY
cp "$GAME/kor.exe" "$WORK/kor.big"
status=0
prlimit --as=25000000 "$KOREDIT" --restore "$GAME" > "$WORK/out" 2> "$WORK/err" || status=$?
[ "$status" = 1 ] || fail "out of memory: status $status: $(cat "$WORK/err")"
[ "$(cat "$WORK/err")" = "koredit: Cannot allocate memory" ] || fail "out of memory: $(cat "$WORK/err")"
cmp -s "$GAME/kor.exe" "$WORK/kor.big" || fail "out of memory: kor.exe written"
cp "$WORK/kor.keep" "$GAME/kor.exe"
rm "$GAME/kor.exe.orig"

# 3. A name with control characters is shown escaped, on every stream.
evil=$'evil\e]2;OWNED\a\e[31m\xc2\x9b.txt'
run 1 --import "$evil" "$GAME"
grep -q $'\e' "$WORK/err" && fail "an escape reached standard error"
grep -qF 'File not found: evil\e]2;OWNED\x07\e[31m\x9b.txt' "$WORK/err" || fail "not escaped: $(cat -v "$WORK/err")"

# 4. An option is not taken for a file; joined, or as a path, it is one.
run 2 --export --list "$GAME"
grep -qF -- "--export needs a FILE, not the option '--list'" "$WORK/err" || fail "$(cat "$WORK/err")"
[ -e "$WORK/--list" ] && fail "a file named --list was written"
run 0 --export=--list "$GAME"
[ -f "$WORK/--list" ] || fail "--export=--list wrote no file"

# 5. Kills of --export at any moment: what a kill leaves is gone after the
#    next run in that folder.
mkdir "$WORK/exports"
left=0
for run in $(seq 60); do
  "$KOREDIT" --export "$WORK/exports/out.txt" "$GAME" 2>/dev/null &
  pid=$!
  sleep "0.00$((run % 10))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  all_entries "$WORK/exports" | grep -q '^\.koredit-tmp-' && left=$((left + 1))
  "$KOREDIT" --export "$WORK/exports/out.txt" "$GAME" || fail "run $run: the export after a kill failed"
  extra=$(all_entries "$WORK/exports" | grep -v '^out\.txt$' || true)
  [ -z "$extra" ] || fail "run $run: left after the next run: $extra"
done
echo "kills that left a temporary file: $left of 60"
echo "PASS"
