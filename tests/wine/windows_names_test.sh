#!/usr/bin/env bash
# koredit.exe on Windows' conventions and names: /? and -?; a file of the
# game folder named for the folder (KOR.EXE dropped onto koredit.exe), by
# the verbs and the editor; names Windows resolves to the game folder's own
# files (trailing dots and spaces, another case, a short 8.3 name) refused
# by --export with nothing made; the files a save or an export puts in
# place never hidden, a hidden file replaced still hidden, and a hidden
# leftover of a killed save removed; and started in a folder without
# WEAP.DB (koredit.exe double-clicked in its own folder), the end says
# which folder it looked in and how to start it on the game folder.
# shellcheck source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh" "$@"
FILE_FACTS=$(dirname "$KOREDIT")/file_facts

# Z: is the root of the Linux file system under wine.
# shellcheck disable=SC1003 # tr reads '\\' as one backslash
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
# "hidden" or "visible", then the short name or "-", of each file.
facts() { "$FILE_FACTS" "$@" | tr -d '\r'; }
attribute_of() { facts "$1" | cut -d' ' -f1; }

make_game
mv "$GAME/kor.exe" "$GAME/KOR.EXE"
WIN_GAME=$(windows_path "$GAME")

# The help, as Windows programs are asked for it.
for asked in '/?' '-?'; do
  run 0 "$asked"
  grep -q "^Usage: koredit" "$WORK/out" || fail "$asked did not print the usage: $(cat "$WORK/out")"
  grep -q "koredit-manual.txt" "$WORK/out" || fail "$asked: the help does not name the manual beside koredit.exe"
  grep -q "man koredit" "$WORK/out" && fail "$asked: the help sends a Windows player to man"
done

# A file of the game folder stands for the folder.
run 0 --list "$WIN_GAME"
cp "$WORK/out" "$WORK/list.folder"
for file in KOR.EXE WEAP.DB README.DOC; do
  run 0 --list "$WIN_GAME\\$file"
  cmp -s "$WORK/out" "$WORK/list.folder" || fail "--list on $file is not --list on its folder"
done
run 1 --list "$WIN_GAME\\NONE.TXT"
grep -q "^koredit: cannot work in .*NONE.TXT" "$WORK/err" || fail "a file that is not there: $(cat "$WORK/err")"

# The game's own files under the names Windows resolves to them: refused,
# and nothing is made. kor.exe.orig is not there yet: its name with a dot
# after it must not make it, nor a numbered original's.
record_files
for name in 'kor.exe.orig.' 'KOR.EXE ' 'weap.db' 'WEAP.DB.orig . ' 'Readme.Doc.' 'kor.exe.orig.1.' 'Weap.Db.Orig.2 '; do
  run 1 --export "$WIN_GAME\\$name" "$WIN_GAME"
  grep -q "^koredit: " "$WORK/err" || fail "--export '$name' said: $(cat "$WORK/err")"
  assert_nothing_written
done

# A save keeps the original; its short name is refused as the file itself.
run 0 --set "Apache 1 rounds 3" "$WIN_GAME"
[ -f "$GAME/KOR.EXE.orig" ] || fail "--set kept no KOR.EXE.orig"
short=$(facts "$WIN_GAME\\KOR.EXE.orig" | cut -d' ' -f2)
if [ "$short" = - ]; then
  echo "no 8.3 names on this drive: the short name is tested in the unit tests alone"
else
  record_files
  run 1 --export "$WIN_GAME\\$short" "$WIN_GAME"
  grep -q "KOR.EXE.orig" "$WORK/err" || fail "--export to the short name $short said: $(cat "$WORK/err")"
  assert_nothing_written
fi

# What a save and an export put in place is as visible as what it replaces.
run 0 --export "$WIN_GAME\\a.txt" "$WIN_GAME"
cp "$WORK/weap.orig" "$GAME/WEAP.DB.orig"
printf '4576,Renamed\r\n' >"$GAME/WEAP.DB"
run 0 --restore "$WIN_GAME"
for file in KOR.EXE KOR.EXE.orig a.txt WEAP.DB; do
  [ "$(attribute_of "$WIN_GAME\\$file")" = visible ] || fail "$file came out hidden"
done
printf '4576,Renamed\r\n' >"$GAME/WEAP.DB"
"$FILE_FACTS" --hide "$WIN_GAME\\WEAP.DB" || fail "WEAP.DB could not be hidden"
run 0 --restore "$WIN_GAME"
cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "--restore did not put WEAP.DB back"
[ "$(attribute_of "$WIN_GAME\\WEAP.DB")" = hidden ] || fail "a hidden WEAP.DB came out visible"

# A hidden temporary file a killed save left is found and removed.
printf 'half a save' >"$GAME/.koredit-tmp-Ab12cd"
"$FILE_FACTS" --hide "$WIN_GAME\\.koredit-tmp-Ab12cd"
run 0 --set "Apache 1 rounds 4" "$WIN_GAME"
[ -e "$GAME/.koredit-tmp-Ab12cd" ] && fail "the hidden leftover is still there"

# The editor on a KOR.EXE named for its folder, as a drop onto koredit.exe
# gives it.
REAL_GAME=$GAME
GAME=$GAME/KOR.EXE
start_koredit
GAME=$REAL_GAME
wait_for "Enter Choice"
quit_without_saving
expect_clean_end
end_run

# Started in a folder that holds no WEAP.DB and given no folder, as a
# double click on koredit.exe in its own folder starts it.
mkdir "$WORK/tools"
"${TMUX_CMD[@]}" new-session -d -s e2e -x 80 -y 25 \
  "cd '$WORK/tools' && stty -g > '$WORK/stty.before'; '$KOREDIT' 2> '$WORK/stderr'; echo \$? > '$WORK/status'; stty -g > '$WORK/stty.after'; sleep 30"
wait_for "Hit any key to return to system"
screen_shows "File not found: WEAP.DB" || fail "the start did not say what is missing"
keys x
wait_exit
[ "$(exit_status)" = 1 ] || fail "exit status $(exit_status)"
tr -d '\r' <"$WORK/stderr" >"$WORK/said"
diff - "$WORK/said" <<SAID || fail "the end did not say where koredit looked and how to start it"
koredit: File not found: WEAP.DB
koredit looked for the game in this folder, which has no WEAP.DB:
  $(windows_path "$WORK/tools")
To start koredit on the game folder (the one with KOR.EXE and WEAP.DB),
drag that folder, or its KOR.EXE, onto koredit.exe; or make a shortcut to
koredit.exe with the folder as its argument, as in: koredit.exe C:\\Games\\KOR
SAID
echo "PASS"
