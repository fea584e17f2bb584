#!/usr/bin/env bash
# A run of koredit in a read-only folder: a read-only bind mount of the
# folder in a mount namespace of its own, where the machine allows user
# namespaces. Sourced by a test after lib.sh.

# Whether user namespaces may be made here.
user_namespaces() { unshare -rm true 2>/dev/null; }

# read_only_launch DIR : the next start_koredit_watched runs koredit with
# DIR mounted read-only.
read_only_launch() {
  cat >"$WORK/read_only.sh" <<'SH'
set -e
dir=$1
shift
mount --bind "$dir" "$dir"
mount -o remount,bind,ro "$dir"
exec "$@"
SH
  # shellcheck disable=SC2034 # lib.sh's start_koredit_watched reads it
  LAUNCH_PREFIX=(unshare -rm sh "$WORK/read_only.sh" "$1")
}
