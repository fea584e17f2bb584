#!/usr/bin/env bash
# Checks that the README's two commands do all the set-up on a freshly
# installed system: builds a minimal Debian 12 with git alone in a
# temporary folder (debootstrap), puts a clean clone of this repository in
# it, and runs there, as root, the test command to its end and the demo
# command in a terminal (tmux) until the main menu shows, then Esc Q. Says
# what each command installed and how long each step took, and leaves
# nothing behind on any way out.
#
# Usage: scripts/fresh_check.sh   (as root; KOREDIT_FRESH_MIRROR names the
# package archive, by default the one this system's apt uses)
set -euo pipefail

fail() {
  echo "fresh-check: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "cannot run: debootstrap and chroot need root (run it with sudo)"
command -v debootstrap >/dev/null 2>&1 || fail "cannot run: no debootstrap (sudo apt-get install debootstrap)"
command -v git >/dev/null 2>&1 || fail "cannot run: no git"

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
mirror=${KOREDIT_FRESH_MIRROR:-$(grep -hoE '^deb +(\[[^]]*\] +)?https?://[^ ]+debian/? +bookworm ' \
  /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -1 | grep -oE 'https?://[^ ]+' || true)}
mirror=${mirror:-http://deb.debian.org/debian}

root=$(mktemp -d /var/tmp/koredit-fresh.XXXXXX)
# The root of a system: the tests run programs as another user there too.
chmod 755 "$root"
cleanup() {
  local status=$? proc
  # What the commands left running in the system (a wineserver, tmux).
  for proc in /proc/[0-9]*; do
    if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ]; then kill -9 "${proc#/proc/}" 2>/dev/null || true; fi
  done
  for mount in dev/pts dev/shm dev proc sys; do
    if mountpoint -q "$root/$mount" 2>/dev/null; then umount -l "$root/$mount" || true; fi
  done
  rm -rf --one-file-system "$root"
  echo "fresh-check: removed $root"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

now() { date +%s; }
timed() {
  local name=$1 start status=0
  shift
  start=$(now)
  "$@" || status=$?
  echo "fresh-check: $name took $(($(now) - start)) s"
  return "$status"
}
in_root() { chroot "$root" /usr/bin/env -i HOME=/root TERM=xterm-256color PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
# shellcheck disable=SC2016 # dpkg-query's own ${Package}, not the shell's
packages() { in_root dpkg-query -W -f '${Package}\n' | sort; }

echo "fresh-check: a minimal Debian 12 from $mirror in $root"
quietly_to() {
  local log=$1
  shift
  "$@" >"$log" 2>&1
}
quietly() { quietly_to "$root.debootstrap.log" "$@"; }
if ! timed "debootstrap" quietly debootstrap --variant=minbase --include=git,ca-certificates bookworm "$root" "$mirror"; then
  tail -5 "$root.debootstrap.log" >&2
  rm -f "$root.debootstrap.log"
  fail "cannot run: debootstrap could not make the system (is the package archive $mirror reachable?)"
fi
rm -f "$root.debootstrap.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/dev/shm"

git clone -q "$repo" "$root/root/koredit"
echo "fresh-check: a clean clone of $(git -C "$repo" rev-parse --short HEAD) in /root/koredit"

packages >"$root/tmp/before"
if ! timed "./koredit-dev test" quietly_to "$root/tmp/test.log" in_root sh -c 'cd /root/koredit && ./koredit-dev test'; then
  grep -E 'tests passed|tests failed|\(Failed\)|\*\*\*' "$root/tmp/test.log" >&2 || tail -30 "$root/tmp/test.log" >&2
  cp "$root/tmp/test.log" /var/tmp/koredit-fresh-test.log
  fail "the test command failed (its output: /var/tmp/koredit-fresh-test.log)"
fi
grep -E 'tests passed|tests failed' "$root/tmp/test.log" | sed 's/^/fresh-check:   /'
packages >"$root/tmp/after-test"
echo "fresh-check: the test command installed $(comm -13 "$root/tmp/before" "$root/tmp/after-test" | wc -l) packages:" \
  "$(comm -13 "$root/tmp/before" "$root/tmp/after-test" | grep -vE '^lib' | tr '\n' ' ')(and libraries)"

# The demo command in an 80 x 25 terminal, until the main menu shows.
tmux_in_root() { in_root tmux -S /tmp/fresh.sock -f /dev/null "$@"; }
start=$(now)
tmux_in_root new-session -d -s demo -x 80 -y 25 "cd /root/koredit && ./koredit-dev demo; echo \$? > /tmp/demo.status"
shown=""
for _ in $(seq 1200); do
  if tmux_in_root capture-pane -p -t demo 2>/dev/null | grep -qF "Enter Choice"; then shown=yes; break; fi
  sleep 0.5
done
[ -n "$shown" ] || { tmux_in_root capture-pane -p -t demo >&2 || true; fail "the demo command showed no main menu"; }
echo "fresh-check: ./koredit-dev demo showed the main menu after $(($(now) - start)) s"
tmux_in_root send-keys -t demo Escape
sleep 1
tmux_in_root send-keys -t demo q
for _ in $(seq 100); do
  [ -s "$root/tmp/demo.status" ] && break
  sleep 0.2
done
[ "$(cat "$root/tmp/demo.status" 2>/dev/null)" = 0 ] || fail "the demo did not end with status 0 after Esc Q"
tmux_in_root kill-server >/dev/null 2>&1 || true
packages >"$root/tmp/after-demo"
echo "fresh-check: the demo command installed $(comm -13 "$root/tmp/after-test" "$root/tmp/after-demo" | wc -l) more packages"
echo "fresh-check: passed"
