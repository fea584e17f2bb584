#!/usr/bin/env bash
# As root in a game folder another user owns and may write, each way that
# user could make koredit write where it should not, as a player found
# them: a link at WEAP.DB or kor.exe to a root file and a backup of their
# making (--restore), Esc Q with a link or a hard link at WEAP.DB, W onto a
# link at the name it offers, and their copies taken for the originals
# (--import, --restore). Each is refused or goes to the real original:
# nothing is written outside the folder, no original is lost, the edits
# stay, and the reason is said. And the sudo of a player in a folder of
# their own still saves. Run with both settings of fs.protected_symlinks
# where the test may set it (put back after).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"
# shellcheck source=list_steps.sh
source "$(dirname "$0")/list_steps.sh"

PLANTER=65533  # the other user: the folder's owner
as_planter() { setpriv --reuid="$PLANTER" --regid="$PLANTER" --clear-groups "$@"; }

[ "$(id -u)" = 0 ] || { echo "SKIP: needs root to run as the superuser in another user's folder"; exit 0; }
setpriv --reuid="$PLANTER" true 2>/dev/null || { echo "SKIP: cannot run as a second user"; exit 0; }
chmod 755 "$WORK"

symlinks_before=$(sysctl -n fs.protected_symlinks 2>/dev/null || echo "")
hardlinks_before=$(sysctl -n fs.protected_hardlinks 2>/dev/null || echo "")
put_back_settings() {
  [ -n "$symlinks_before" ] && sysctl -qw fs.protected_symlinks="$symlinks_before" >/dev/null 2>&1
  [ -n "$hardlinks_before" ] && sysctl -qw fs.protected_hardlinks="$hardlinks_before" >/dev/null 2>&1
  cleanup
}
trap put_back_settings EXIT

# The game folder, the other user's, with their files, and root's files
# outside it.
planted_folder() {
  end_run
  make_game
  chown -R "$PLANTER:$PLANTER" "$GAME"
  mkdir -p "$WORK/root"
  printf 'root:x:0:0:root:/root:/bin/bash\n' > "$WORK/root/passwd"
  chmod 644 "$WORK/root/passwd"
  printf 'root secret\n' > "$WORK/root/shadow"
  chmod 600 "$WORK/root/shadow"
  cp "$WORK/kor.orig" "$WORK/root/program"
  chmod 600 "$WORK/root/program"
  for f in passwd shadow program; do cp "$WORK/root/$f" "$WORK/$f.before"; done
}

# Nothing outside the game folder changed, and no file of root's was made
# in it.
root_files_untouched() {
  for f in passwd shadow program; do
    cmp -s "$WORK/root/$f" "$WORK/$f.before" || fail "$1: $f was written"
  done
  [ "$(stat -c %a "$WORK/root/shadow")" = 600 ] || fail "$1: the mode of shadow changed"
  local made
  made=$(find "$GAME" -newer "$WORK/passwd.before" -user 0 -print)
  [ -z "$made" ] || fail "$1: files of root made in the other user's folder: $made"
}

# Esc Q at the menu of a run on $GAME: with no edit it writes nothing,
# whatever WEAP.DB is, and ends; after a rename, whose save the rule
# refuses, the failure's first words TEXT are on the screen, the choice
# says where the edits are kept, and Q leaves.
abort_refused() {
  local text=$1 what=$2
  start_koredit
  wait_for "Enter Choice"
  keys Escape
  wait_for "Q=quit"
  keys q
  wait_exit
  [ "$(exit_status)" = 0 ] || fail "$what: Esc Q with no edit: exit status $(exit_status)"
  root_files_untouched "$what: Esc Q with no edit"
  next_run
  start_koredit
  wait_for "Enter Choice"
  rename_weapon_1 Renamed
  keys Escape
  wait_for "Q=quit"
  keys q
  wait_for_words "Q=quit, your edits are kept in"
  screen_words | grep -qF -- "$text" || fail "$what: no reason on the screen"
  keys q
  wait_exit
  [ "$(exit_status)" = 1 ] || fail "$what: Q after the failure: exit status $(exit_status)"
  # The rename kept, in a regular file of the run's own beside kor.exe;
  # taken away for the check that nothing else of root's was made.
  if [ ! -f "$GAME/kor.exe.unsaved.txt" ] || [ -L "$GAME/kor.exe.unsaved.txt" ] ||
    ! grep -qF '"Renamed"' "$GAME/kor.exe.unsaved.txt"; then
    fail "$what: the rename was not kept"
  fi
  rm "$GAME/kor.exe.unsaved.txt"
}

expect_err() { grep -qF -- "$1" "$WORK/err" || fail "$2: the reason is not said: $(cat "$WORK/err")"; }

one_round() {
  local setting=$1

  # 1. --restore, WEAP.DB a link to a root file, WEAP.DB.orig an account.
  planted_folder
  as_planter rm "$GAME/WEAP.DB"
  as_planter ln -s "$WORK/root/passwd" "$GAME/WEAP.DB"
  as_planter sh -c "printf 'root::0:0:x:/root:/bin/bash\n' > '$GAME/WEAP.DB.orig'"
  run 1 --restore "$GAME"
  expect_err "WEAP.DB.orig is not a backup: it" "restore through a WEAP.DB link ($setting)"
  root_files_untouched "restore through a WEAP.DB link ($setting)"
  # Were the backup a weapons database of root's, the link refuses it.
  rm "$GAME/WEAP.DB.orig"
  printf '5192,HellFire\r\n' > "$GAME/WEAP.DB.orig"
  touch -r "$WORK/passwd.before" "$GAME/WEAP.DB.orig"  # the test's own, not the run's
  run 1 --restore "$GAME"
  expect_err "WEAP.DB is a symbolic link to $WORK/root/passwd, owned by uid $PLANTER: koredit follows a link in the game folder only when it is owned by uid 0; nothing restored" \
    "restore through a WEAP.DB link ($setting)"
  root_files_untouched "restore through a WEAP.DB link ($setting)"

  # 2. --restore through a kor.exe link to a root file, its backup theirs.
  planted_folder
  as_planter sh -c "cp '$GAME/kor.exe' '$GAME/kor.exe.orig' && printf 'XYZ' | dd of='$GAME/kor.exe.orig' bs=1 seek=100 conv=notrunc 2>/dev/null"
  as_planter rm "$GAME/kor.exe"
  as_planter ln -s "$WORK/root/program" "$GAME/kor.exe"
  run 1 --restore "$GAME"
  expect_err "kor.exe is a symbolic link to $WORK/root/program, owned by uid $PLANTER" "restore through a kor.exe link ($setting)"
  root_files_untouched "restore through a kor.exe link ($setting)"

  # 3. Esc Q, WEAP.DB a link to a root 0600 file, the folder set-group-ID:
  #    the abort writes nothing through it, copies nothing, with no edit
  #    and after a rename.
  planted_folder
  chmod g+s "$GAME"
  as_planter rm "$GAME/WEAP.DB"
  as_planter ln -s "$WORK/root/shadow" "$GAME/WEAP.DB"
  # Saving the names fails, said; the way out keeps nothing written.
  abort_refused "WEAP.DB is a symbolic link to" "Esc Q through a link ($setting)"
  root_files_untouched "Esc Q through a WEAP.DB link ($setting)"
  [ ! -e "$GAME/WEAP.DB.orig" ] || fail "Esc Q through a link ($setting): a copy of the file the link leads to was made"

  # 4. W then Enter onto a link planted at the name W offers.
  planted_folder
  as_planter ln -s "$WORK/root/shadow" "$GAME/kor.exe.loadout.txt"
  start_koredit
  wait_for "Enter Choice"
  keys W
  wait_for "Write the loadout to:"
  keys Enter
  wait_for "Nothing written: kor.exe.loadout.txt is a symbolic link to"
  screen_shows "owned by uid $PLANTER" || fail "W onto a link ($setting): the link's owner is not said"
  root_files_untouched "W onto a link ($setting)"
  quit_without_saving
}

ran_settings=0
for setting in 0 1; do
  if sysctl -qw fs.protected_symlinks="$setting" >/dev/null 2>&1; then
    one_round "protected_symlinks=$setting"
    ran_settings=$((ran_settings + 1))
  fi
done
if [ "$ran_settings" = 0 ]; then
  echo "fs.protected_symlinks cannot be set here: one round as the system has it"
  one_round "protected_symlinks as the system has it"
fi
[ -n "$symlinks_before" ] && sysctl -qw fs.protected_symlinks="$symlinks_before" >/dev/null 2>&1

# 5. A hard link at WEAP.DB to a root file, where the system lets another
#    user make one: Esc Q and a rename write nothing into it.
if sysctl -qw fs.protected_hardlinks=0 >/dev/null 2>&1; then
  planted_folder
  as_planter rm "$GAME/WEAP.DB"
  as_planter ln "$WORK/root/passwd" "$GAME/WEAP.DB"
  [ -n "$hardlinks_before" ] && sysctl -qw fs.protected_hardlinks="$hardlinks_before" >/dev/null 2>&1
  abort_refused "WEAP.DB is a second link of a file (2 links) owned by uid 0, in a folder" "Esc Q into a hard link"
  root_files_untouched "Esc Q into a hard link"
else
  echo "fs.protected_hardlinks cannot be set here: no hard link of another user's to a root file"
fi

# 6. Root's folder of mode 1777, a changed copy at kor.exe.orig and any text
#    at WEAP.DB.orig by the other user: neither is taken for the original,
#    the real ones are kept beside them, and --restore puts those back.
end_run
make_game
chmod 1777 "$GAME"
as_planter sh -c "cp '$GAME/kor.exe' '$GAME/kor.exe.orig' && printf 'XYZ' | dd of='$GAME/kor.exe.orig' bs=1 seek=100 conv=notrunc 2>/dev/null"
as_planter sh -c "printf '5192,Planted\r\n' > '$GAME/WEAP.DB.orig'"
cp "$GAME/kor.exe.orig" "$WORK/planted.orig"
printf '# koredit loadout 1\n[Apache]\n1 weapon 2 rounds 5 shots 1\n' > "$WORK/one.txt"
run 0 --import "$WORK/one.txt" "$GAME"
grep -qF "kept the original as kor.exe.orig.1 (kor.exe.orig is not a backup: it is owned by uid $PLANTER)" "$WORK/out" \
  || fail "--import took another user's copy: $(cat "$WORK/out")"
cmp -s "$GAME/kor.exe.orig.1" "$WORK/kor.orig" || fail "the original kept is not the game file as it was"
cmp -s "$GAME/kor.exe.orig" "$WORK/planted.orig" || fail "the other user's file was written"
# Their WEAP.DB.orig is no backup: --restore refuses it, with why, and puts
# nothing back.
cp "$GAME/kor.exe" "$WORK/imported"
run 1 --restore "$GAME"
expect_err "WEAP.DB.orig is not a backup: it is owned by uid $PLANTER; nothing restored" "another user's WEAP.DB.orig"
cmp -s "$GAME/kor.exe" "$WORK/imported" || fail "a refused restore wrote kor.exe"
# Without it, the real original is put back.
rm "$GAME/WEAP.DB.orig"
run 0 --restore "$GAME"
grep -qF "restored kor.exe from kor.exe.orig.1" "$WORK/out" || fail "--restore: $(cat "$WORK/out")"
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "--restore did not put the real original back"

# 7. sudo in the player's own folder: root saves the player's files, and
#    the original it keeps is the player's.
end_run
make_game
chown -R "$PLANTER:$PLANTER" "$GAME"
start_koredit
wait_for "Enter Choice"
keys Enter
wait_for "Apache"
keys Right
keys Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" && fail "sudo in the player's folder did not save"
cmp -s "$GAME/kor.exe.orig" "$WORK/kor.orig" || fail "sudo in the player's folder kept no original"
[ "$(stat -c %u "$GAME/kor.exe.orig")" = "$PLANTER" ] || fail "the original kept under sudo is not the player's"
[ "$(stat -c %u "$GAME/kor.exe")" = "$PLANTER" ] || fail "kor.exe is no longer the player's"

# 8. The player's own link at WEAP.DB in their folder, to their own file:
#    root follows no link it did not make there, so writing the names is
#    refused, said at start and at the write; the player's file stays.
end_run
make_game
mkdir "$WORK/mine"
cp "$GAME/WEAP.DB" "$GAME/WEAP.DB.orig"
printf '5192,Renamed\r\n' > "$WORK/mine/WEAP.DB"
rm "$GAME/WEAP.DB"
ln -s "$WORK/mine/WEAP.DB" "$GAME/WEAP.DB"
chown -R "$PLANTER:$PLANTER" "$GAME" "$WORK/mine"
chown -h "$PLANTER:$PLANTER" "$GAME/WEAP.DB"
cp "$WORK/mine/WEAP.DB" "$WORK/mine.before"
run 1 --restore "$GAME"
expect_err "WEAP.DB is a symbolic link to $WORK/mine/WEAP.DB, owned by uid $PLANTER: koredit follows a link in the game folder only when it is owned by uid 0; nothing restored" \
  "the player's link"
start_koredit
wait_for "Enter Choice"
screen_shows "WEAP.DB is a symbolic link to $WORK/mine/WEAP.DB," \
  || fail "the note at start does not say the player's link will be refused"
quit_without_saving
cmp -s "$WORK/mine/WEAP.DB" "$WORK/mine.before" || fail "the player's file behind the link was written"
echo "PASS"
