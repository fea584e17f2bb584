#!/usr/bin/env bash
# Start-up on kor.exe and WEAP.DB files that are not what they should be:
# links, folders, FIFOs, a megabyte on one line, one byte more than a
# megabyte, noise. Each run shows the fault and the file with "Hit any key
# to return to system", ends with status 1 after a key and writes nothing;
# none hangs (every wait has its time limit) and the terminal always comes
# back. (Files that work: hostile_game_file_test.sh and
# hostile_database_test.sh.)
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

kor_dangling_link() {
  mkdir "$WORK/nowhere"
  rm "$GAME/kor.exe"
  ln -s "$WORK/nowhere/kor.exe" "$GAME/kor.exe"
}
kor_link_loop() {
  rm "$GAME/kor.exe"
  ln -s kor.exe "$GAME/kor.exe"
}
kor_link_to_device() {
  rm "$GAME/kor.exe"
  ln -s /dev/zero "$GAME/kor.exe"
}
kor_folder() {
  rm "$GAME/kor.exe"
  mkdir "$GAME/kor.exe"
}
kor_fifo() {
  rm "$GAME/kor.exe"
  mkfifo "$GAME/kor.exe"
}
db_folder() {
  rm "$GAME/WEAP.DB"
  mkdir "$GAME/WEAP.DB"
}
db_fifo() {
  rm "$GAME/WEAP.DB"
  mkfifo "$GAME/WEAP.DB"
}
db_megabyte_of_digits() { python3 -c "import sys; open(sys.argv[1], 'wb').write(b'1' * 2**20)" "$GAME/WEAP.DB"; }
# One byte more than the megabyte a database may have.
db_over_a_megabyte() { python3 -c "import sys; open(sys.argv[1], 'wb').write(b'4576,Gun\r\n' + b' ' * (2**20 - 9))" "$GAME/WEAP.DB"; }
# The first field that reads as a number other than 0 is the "6" at byte
# 378, on the fourth line as the reader counts them (line ends at bytes 160,
# 267 and 299).
db_noise() { noise WEAP.DB 65536 "$GAME/WEAP.DB"; }

while IFS='|' read -r setup message <&3; do
  make_game
  "$setup"
  if [ -d "$WORK/nowhere" ]; then record_files "$GAME" "$WORK/nowhere"; else record_files; fi
  start_koredit_watched
  wait_for "Hit any key to return to system"
  [ "$(row 1)" = "$message" ] || fail "$setup: row 1 is '$(row 1)', not '$message'"
  [ "$(row 2)" = "Hit any key to return to system" ] || fail "$setup: row 2"
  keys x
  wait_exit
  expect_ending "exit 1"
  [ "$(cat "$WORK/stderr")" = "koredit: $message" ] || fail "$setup: stderr: $(cat "$WORK/stderr")"
  assert_terminal_restored
  assert_nothing_written
  end_run
  rm -rf "$WORK/nowhere"
done 3<<'CASES'
kor_dangling_link|File not found: kor.exe
kor_link_loop|Too many levels of symbolic links: kor.exe
kor_link_to_device|Path/File access error: kor.exe (not a regular file)
kor_folder|Path/File access error: kor.exe (Is a directory)
kor_fifo|Path/File access error: kor.exe (not a regular file)
db_folder|Path/File access error: WEAP.DB (Is a directory)
db_fifo|Path/File access error: WEAP.DB (not a regular file)
db_megabyte_of_digits|WEAP.DB line 1: number 1111111111111111... is outside -32768 to 32767
db_over_a_megabyte|WEAP.DB is larger than 1 MB (1048576 bytes), more than a weapons database holds
db_noise|WEAP.DB line 4: weapon code 6 is outside the table
CASES

echo "hostile files end-to-end: passed"
