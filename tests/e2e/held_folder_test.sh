#!/usr/bin/env bash
# The game folder is held for the whole session, not found again by its
# path: started on a path that leads to it through a link (as a junction
# leads on Windows), then the link turned to another game folder, Q S saves
# into the folder opened; renamed, with another game folder put at its
# path, the save goes into the folder opened or (under wine, which renames
# nothing in a folder moved away behind it) fails with the edits kept. In
# no case is a byte written into the other folder. The Windows build runs
# it under wine, whose files are Linux's: the link is a Linux one there.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# koredit.exe comes through its wrapper script for wine.
UNDER_WINE=no
[ "$(head -c 2 "$KOREDIT")" = '#!' ] && UNDER_WINE=yes

# The run has ended, or asks what to do after a failed save (with the edit
# not saved, Q keeps it).
ended_or_asked() { ended || screen_words | grep -qF "Q=quit, your edits are kept in"; }

# Slot 3 of the Apache stepped from the HellFire (5192) to the next weapon,
# then Q S; a save that fails is left with Q. Prints "saved" or "failed".
change_and_save() {
  keys Enter
  wait_for "Helicopter:[1] Apache"
  keys Down Down Right
  wait_for " 3  │5236 "
  keys Escape
  wait_for "Enter Choice"
  keys Q
  wait_for "S=Quit and Save"
  keys s
  poll ended_or_asked || fail "Q S neither ended nor asked"
  if ended; then
    echo saved
  else
    keys q
    wait_exit
    echo failed
  fi
}

# Whether the game file in folder has slot 3 changed and its original kept.
saved_into() {
  python3 - "$1/kor.exe" "$WORK/kor.orig" <<'PY' || fail "the save did not go into $1"
import sys
from kor_image import read_slot
new, old = (open(p, 'rb').read() for p in sys.argv[1:3])
assert read_slot(new, 3)[0] == 5236, read_slot(new, 3)
assert [read_slot(new, i) for i in range(4, 41)] == [read_slot(old, i) for i in range(4, 41)]
PY
  cmp -s "$1/kor.exe.orig" "$WORK/kor.orig" || fail "the original was not kept in $1"
}

# 1. The path to the folder turned to another game folder.
make_game
cp -a "$GAME" "$WORK/other"
ln -s "$GAME" "$WORK/link"
record_files "$WORK/other"
REAL_GAME=$GAME
GAME=$WORK/link
start_koredit
GAME=$REAL_GAME
wait_for "Enter Choice"
ln -sfn "$WORK/other" "$WORK/link"
[ "$(change_and_save)" = saved ] || fail "the save through a path turned elsewhere failed"
expect_clean_end
saved_into "$GAME"
assert_nothing_written
end_run
rm -rf "$WORK/other" "$WORK/link"

# 2. The folder renamed, and another game folder put at its path.
make_game
start_koredit
wait_for "Enter Choice"
mv "$GAME" "$WORK/moved"
"$MAKE_DEMO" "$GAME" "$SOURCE_DIR/docs/README.DOC" >/dev/null
record_files "$GAME"
outcome=$(change_and_save)
if [ "$outcome" = saved ]; then
  expect_clean_end
  saved_into "$WORK/moved"
else
  [ "$UNDER_WINE" = yes ] || fail "the save into the renamed folder failed"
  python3 - "$WORK/moved/kor.exe" "$WORK/kor.orig" <<'PY' || fail "a failed save left a torn kor.exe"
import sys
from kor_image import read_slot
new, old = (open(p, 'rb').read() for p in sys.argv[1:3])
assert len(new) == len(old)
assert all(read_slot(new, i) == read_slot(old, i) for i in range(4, 41))
PY
  # Q kept the edit: in the folder opened, or where wine refuses that too,
  # in the user's state folder, as stderr says.
  grep -q '^3   weapon 16 ' "$WORK/moved/kor.exe.unsaved.txt" 2>/dev/null ||
    grep -qF 'koredit: the unsaved slot changes are in C:\users' "$WORK/stderr" ||
    fail "Q after the failed save did not keep the edit: $(cat "$WORK/stderr")"
fi
assert_nothing_written
echo "PASS ($outcome after the rename)"
