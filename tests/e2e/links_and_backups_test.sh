#!/usr/bin/env bash
# Links planted by another user at each name koredit writes or reads as a
# backup, and backups that are not the original: the kernel's own link
# rules decide what a link may be followed to (protected_symlinks as this
# system has it), koredit never follows one by hand, and --restore never
# puts back anything but an original game file. Run as root and, where
# root, as an ordinary user too (setpriv).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

PLANTER=65533  # the other user, who plants the links
USER_ID=65534  # the ordinary user, who runs koredit in the second round
as_user() { local id=$1; shift; setpriv --reuid="$id" --regid="$id" --clear-groups "$@"; }

# koredit as RUNNER (root, or an ordinary user): STATUS ARGS...
run_as() {
  local runner=$1 expected=$2 status=0
  shift 2
  if [ "$runner" = root ]; then
    (cd "$WORK" && env -u TERM "$KOREDIT" "$@" </dev/null >"$WORK/out" 2>"$WORK/err") || status=$?
  else
    (cd "$WORK" && as_user "$USER_ID" env -u TERM "$USER_KOREDIT" "$@" </dev/null >"$WORK/out" 2>"$WORK/err") || status=$?
  fi
  [ "$status" = "$expected" ] || fail "koredit $* as $runner: status $status, not $expected: $(cat "$WORK/err")"
}

# Whether the system lets RUNNER open LINK for writing, as `echo > LINK`
# would (without changing the file).
kernel_lets_write() {
  local runner=$1 link=$2
  if [ "$runner" = root ]; then sh -c ": >> '$link'" 2>/dev/null; else as_user "$USER_ID" sh -c ": >> '$link'" 2>/dev/null; fi
}

[ "$(id -u)" = 0 ] || { echo "SKIP: needs root to plant another user's links"; exit 0; }
chmod 755 "$WORK"
# The ordinary user runs a copy of the program in the run's folder: the
# build tree may lie where only root may go (a clone in /root).
USER_KOREDIT=$WORK/koredit
install -m 755 "$KOREDIT" "$USER_KOREDIT"
runners=(root user)

for runner in "${runners[@]}"; do
  owner=0
  [ "$runner" = user ] && owner=$USER_ID

  # 1. The export target: a link planted by another user in a sticky folder
  #    (as /tmp is) to a file of the runner's. The export writes through it
  #    exactly when the system would let `echo > link` do so.
  make_game
  chown -R "$owner:$owner" "$GAME"
  mkdir -p "$WORK/sticky" "$WORK/home"
  chmod 1777 "$WORK/sticky"
  chown "$owner:$owner" "$WORK/home"
  printf 'private\n' > "$WORK/home/private"
  chown "$owner:$owner" "$WORK/home/private"
  chmod 600 "$WORK/home/private"
  rm -f "$WORK/sticky/loadout.txt"
  as_user "$PLANTER" ln -s "$WORK/home/private" "$WORK/sticky/loadout.txt"
  # (--force: the file there is not a loadout file, which --export
  # replaces only when told to.)
  if kernel_lets_write "$runner" "$WORK/sticky/loadout.txt"; then
    run_as "$runner" 0 --export "$WORK/sticky/loadout.txt" --force "$GAME"
    head -1 "$WORK/home/private" | grep -q '^# koredit loadout 1$' || fail "$runner: the export did not go where the system lets it"
  else
    run_as "$runner" 1 --export "$WORK/sticky/loadout.txt" --force "$GAME"
    grep -q 'Permission denied' "$WORK/err" || fail "$runner: the refusal does not say why: $(cat "$WORK/err")"
    [ "$(cat "$WORK/home/private")" = private ] || fail "$runner: written through another user's link"
  fi
  [ -L "$WORK/sticky/loadout.txt" ] || fail "$runner: the planted link was replaced"
  for name in "$WORK"/sticky/.koredit-tmp-* "$WORK"/home/.koredit-tmp-*; do
    [ -e "$name" ] && fail "$runner: a temporary file left: $name"
  done

  # 2. In a game folder the other user may write: a link at the backup's
  #    name to a root-only file, a link at a temporary file's name, a link
  #    at the kept unsaved file's name.
  end_run
  make_game
  chown -R "$PLANTER:$PLANTER" "$GAME"
  chmod 777 "$GAME"
  chmod 666 "$GAME/kor.exe" "$GAME/WEAP.DB"
  cp "$GAME/kor.exe" "$WORK/secret"
  chmod 600 "$WORK/secret"
  cp "$WORK/secret" "$WORK/secret.before"
  as_user "$PLANTER" ln -s "$WORK/secret" "$GAME/kor.exe.orig"
  as_user "$PLANTER" ln -s "$WORK/secret" "$GAME/.koredit-tmp-Planted"
  as_user "$PLANTER" ln -s "$WORK/secret" "$GAME/kor.exe.unsaved.txt"
  # --restore refuses the link, whoever runs it.
  run_as "$runner" 1 --restore "$GAME"
  grep -qF "kor.exe.orig is not a backup: it is a symbolic link; nothing restored" "$WORK/err" \
    || fail "$runner: --restore took a link for the backup: $(cat "$WORK/err")"
  cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "$runner: --restore wrote kor.exe"
  # An import writes the slots, makes no backup through the link, keeps the
  # original under the next name and says why.
  printf '# koredit loadout 1\n[Apache]\n1 weapon 2 rounds 5 shots 1\n' > "$WORK/one.txt"
  chmod 644 "$WORK/one.txt"
  run_as "$runner" 0 --import "$WORK/one.txt" "$GAME"
  grep -qF "kept the original as kor.exe.orig.1 (kor.exe.orig is not a backup: it is a symbolic link)" "$WORK/out" \
    || fail "$runner: --import does not say where the original is: $(cat "$WORK/out")"
  cmp -s "$GAME/kor.exe.orig.1" "$WORK/kor.orig" || fail "$runner: kor.exe.orig.1 is not the original"
  cmp -s "$WORK/secret" "$WORK/secret.before" || fail "$runner: the link's file was written"
  for name in kor.exe.orig .koredit-tmp-Planted kor.exe.unsaved.txt; do
    [ -L "$GAME/$name" ] || fail "$runner: the planted link $name is gone"
  done
  end_run
done

# 3. Each false backup, in a folder of the user's own: a hard link to the
#    game file, a text file exported by that name, an empty file, a file of
#    another case. None is put back; an export by such a name is refused.
make_game
run 1 --export "$GAME/kor.exe.orig" "$GAME"
grep -qF "is a name of the game folder's own files or their backups" "$WORK/err" || fail "export to kor.exe.orig: $(cat "$WORK/err")"
[ -e "$GAME/kor.exe.orig" ] && fail "an export made a false backup"
for name in KOR.EXE.orig kor.EXE weap.db Weap.Db.orig readme.doc; do
  run 1 --export "$GAME/$name" "$GAME"
done
: > "$GAME/kor.exe.orig"
run 1 --restore "$GAME"
grep -qF "kor.exe.orig is not a backup: it is not a DOS program of 237,813 bytes or more (it is empty)" "$WORK/err" \
  || fail "empty backup: $(cat "$WORK/err")"
"$KOREDIT" --export "$WORK/text.txt" "$GAME" && cp "$WORK/text.txt" "$GAME/kor.exe.orig"
run 1 --restore "$GAME"
grep -qF "(it is 1," "$WORK/err" || fail "text backup: $(cat "$WORK/err")"
rm "$GAME/kor.exe.orig"
ln "$GAME/kor.exe" "$GAME/kor.exe.orig"
run 0 --import "$WORK/one.txt" "$GAME"
grep -qF "kept the original as kor.exe.orig.1 (kor.exe.orig is not a backup: it is the game file itself, by a second name)" \
  "$WORK/out" || fail "hard link: $(cat "$WORK/out")"
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" && fail "the import did not write"
# The original under its number is what --restore puts back.
run 0 --restore "$GAME"
grep -qF "restored kor.exe from kor.exe.orig.1" "$WORK/out" || fail "restore of the numbered original: $(cat "$WORK/out")"
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "--restore did not put the original back"
rm "$GAME/kor.exe.orig.1"

# 4. The user's own files whose names look like koredit's survive a start
#    that cleans up; a leftover of koredit's own does not.
rm "$GAME/kor.exe.orig"
for name in WEAP.DB.koredit-backup kor.exe.koredit-v1copy kor.exe.orig.koredit-master .koredit-tmp-toolong; do
  cp "$GAME/WEAP.DB" "$GAME/$name"
done
cp "$GAME/WEAP.DB" "$GAME/.koredit-tmp-Left01"
run 0 --import "$WORK/one.txt" "$GAME"
for name in WEAP.DB.koredit-backup kor.exe.koredit-v1copy kor.exe.orig.koredit-master .koredit-tmp-toolong; do
  [ -f "$GAME/$name" ] || fail "the user's $name was removed"
done
[ -e "$GAME/.koredit-tmp-Left01" ] && fail "a leftover temporary file survived the clean-up"
echo "PASS"
