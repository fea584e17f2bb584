#!/usr/bin/env bash
# Loadout files as Windows' editors save them: UTF-16 LE with a byte-order
# mark and CR LF (Notepad's "Unicode", and what Windows PowerShell's >
# makes of koredit --export -), and UTF-16 BE, import by --import FILE, by
# --import - and by L exactly as the same text in UTF-8 does; a file saved
# as "ANSI" (code page 1252) is refused with the encoding named, its line and
# column given, and nothing written. --diff --against reads them too; the
# exports stay UTF-8 with LF.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# utf16 le|be FILE OUT: FILE's UTF-8 text in UTF-16, after a byte-order mark.
utf16() {
  local order=${1^^}
  if [ "$order" = LE ]; then printf '\xff\xfe' >"$3"; else printf '\xfe\xff' >"$3"; fi
  iconv -f UTF-8 -t "UTF-16$order" "$2" >>"$3"
}
crlf() { sed 's/$/\r/' "$1"; }

# run_given FILE STATUS ARGS...: as run, with FILE as standard input.
run_given() {
  local input=$1 expected=$2 status=0
  shift 2
  (cd "$WORK" && env -u TERM "$KOREDIT" "$@" <"$input" >"$WORK/out" 2>"$WORK/err") || status=$?
  [ "$status" = "$expected" ] || fail "koredit $* < $input: status $status, not $expected: $(cat "$WORK/err")"
}

# The game file as it came, with no backup, for the next import.
fresh_game_file() {
  cp "$WORK/kor.orig" "$GAME/kor.exe"
  rm -f "$GAME/kor.exe.orig"
}

make_game

# The Apache's slot 2 gets a raw code, the Black Hawk's slot 4 sixteen
# Stingers by name; the comments hold letters outside ASCII, one of them
# past U+FFFF (two UTF-16 units).
cat >"$WORK/mine.txt" <<'TXT'
# koredit loadout 1
# für die KOR 🚁
[Apache]
2 code -3100 rounds 5 shots 0   # Übel
[Black Hawk]
4 weapon "Stinger" rounds 16
TXT
run 0 --import mine.txt game
cp "$GAME/kor.exe" "$WORK/kor.wanted"
cmp -s "$WORK/kor.wanted" "$WORK/kor.orig" && fail "the UTF-8 file changed nothing"

crlf "$WORK/mine.txt" >"$WORK/mine-crlf.txt"
utf16 le "$WORK/mine-crlf.txt" "$WORK/mine-le.txt"
utf16 be "$WORK/mine.txt" "$WORK/mine-be.txt"
for file in mine-le.txt mine-be.txt; do
  fresh_game_file
  run 0 --import "$file" game
  cmp -s "$GAME/kor.exe" "$WORK/kor.wanted" || fail "--import $file did not import as its UTF-8 text does"
  grep -qx "Black Hawk 4: 5148 8 1 (TOW) -> 5236 16 1 (Stinger)" "$WORK/out" || fail "--import $file: $(cat "$WORK/out")"
  fresh_game_file
  run_given "$WORK/$file" 0 --import - game
  cmp -s "$GAME/kor.exe" "$WORK/kor.wanted" || fail "--import - < $file did not import as its UTF-8 text does"
done

# --diff --against takes it as a loadout file too.
fresh_game_file
run 0 --diff --against mine-le.txt game
grep -qx "Black Hawk 4: 5236 16 1 (Stinger) -> 5148 8 1 (TOW)" "$WORK/out" || fail "--diff --against: $(cat "$WORK/out")"

# koredit --export - > a.txt in Windows PowerShell 5.1: the lines again, in
# UTF-16 LE with a byte-order mark and CR LF. Imported after a change, it
# brings the slots back.
fresh_game_file
run 0 --export - game
grep -q $'\r' "$WORK/out" && fail "--export - wrote CR"
iconv -f UTF-8 -t UTF-8 "$WORK/out" >/dev/null || fail "--export - wrote text that is not UTF-8"
mv "$WORK/out" "$WORK/exported-stdout.txt"
run 0 --export exported.txt game
cmp -s "$WORK/exported-stdout.txt" "$WORK/exported.txt" || fail "--export - and --export FILE differ"
crlf "$WORK/exported.txt" >"$WORK/exported-crlf.txt"
utf16 le "$WORK/exported-crlf.txt" "$WORK/powershell.txt"
run 0 --set "Osprey 1 rounds 3" game
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" && fail "--set changed nothing"
run 0 --import powershell.txt game
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "the PowerShell file did not bring the slots back"

# Saved as ANSI: the name's Ü is the byte DC, which is no UTF-8.
fresh_game_file
printf '# koredit loadout 1\n[Apache]\n3 weapon "Gatling \xdcbel" rounds 8\n' >"$WORK/ansi.txt"
ansi_error="ansi.txt:3:19: line 3 is not UTF-8 (saved as ANSI? save it as UTF-8)"
run 1 --import ansi.txt game
[ "$(cat "$WORK/err")" = "koredit: $ansi_error" ] || fail "--import of the ANSI file: $(cat "$WORK/err")"
run_given "$WORK/ansi.txt" 1 --import - game
[ "$(cat "$WORK/err")" = "koredit: -:3:19: line 3 is not UTF-8 (saved as ANSI? save it as UTF-8)" ] \
  || fail "--import - of the ANSI file: $(cat "$WORK/err")"
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "the ANSI file changed kor.exe"
[ -e "$GAME/kor.exe.orig" ] && fail "the ANSI file made a backup"
# The same bytes in a comment are no fault.
printf '# koredit loadout 1\n[Apache]\n3 rounds 7   # Gatling \xdcbel\n' >"$WORK/ansi-comment.txt"
run 0 --import ansi-comment.txt game
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" && fail "the ANSI file with its letter in a comment imported nothing"

# L in the editor: the UTF-16 file loads, the ANSI one is refused.
fresh_game_file
cp "$WORK/mine-le.txt" "$WORK/ansi.txt" "$GAME/"
start_koredit
wait_for "Enter Choice"
keys Enter
wait_for "Helicopter:[1] Apache"
keys l
wait_for "Load the loadout file:"
keys C-y
type_text "mine-le.txt"
keys Enter
wait_for "Loaded mine-le.txt: 2 slots changed from Apache 2 on; Q S writes them"
keys l
wait_for "Load the loadout file:"
keys C-y
type_text "ansi.txt"
keys Enter
wait_for "Nothing loaded: ansi.txt has 1 error:"
wait_for "$ansi_error"
keys Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end
cmp -s "$GAME/kor.exe" "$WORK/kor.wanted" || fail "L of the UTF-16 file, then Q S, did not write its slots"
echo "loadout encodings end-to-end: passed"
