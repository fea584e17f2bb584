#!/usr/bin/env bash
# Runs console_bench under wine in a terminal of 80 x 25 (tmux, whose pane
# wine's console draws in) on a fresh demo game folder, and prints what it
# measured.
#
# Usage: console_bench.sh CONSOLE_BENCH_EXE MAKE_DEMO_FOLDER_EXE README.DOC
set -euo pipefail
bench=$1
make_demo=$2
readme=$3
work=$(mktemp -d)
socket=$work/tmux.sock
trap 'tmux -S "$socket" kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
export WINEDEBUG=-all
wine=$(command -v wine || command -v wine64)
"$wine" "$make_demo" "$work/game" "$readme" >/dev/null
tmux -S "$socket" -f /dev/null new-session -d -s bench -x 80 -y 25 \
  "WINEDEBUG=-all '$wine' '$bench' '$work/game' '$work/results'; echo \$? > '$work/status'"
for _ in $(seq 600); do
  [ -s "$work/status" ] && break
  sleep 0.05
done
[ -s "$work/status" ] || { echo "console_bench did not end" >&2; exit 1; }
cat "$work/results"
