# Shared steps of the end-to-end runs: a fresh game folder, koredit started
# in its own tmux server at 80 x 25, keys sent, the screen and files read.
# Usage from a test: source lib.sh "$@"   (args: koredit make_demo_folder source_dir)
set -euo pipefail

KOREDIT=$1
MAKE_DEMO=$2
SOURCE_DIR=$3
WORK=$(mktemp -d)
GAME=$WORK/game
SOCKET=koredit-e2e-$$-$RANDOM
TMUX_CMD=(tmux -L "$SOCKET" -f /dev/null)

cleanup() {
  "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen_text >&2 || true
  exit 1
}

make_game() {
  "$MAKE_DEMO" "$GAME" "$SOURCE_DIR/docs/README.DOC" >/dev/null
  cp "$GAME/kor.exe" "$WORK/kor.orig"
  cp "$GAME/WEAP.DB" "$WORK/weap.orig"
}

# start_koredit [TERM] : runs koredit on $GAME in a shell that records the
# terminal settings before and after, and the exit status.
start_koredit() {
  local term=${1:-xterm-256color}
  "${TMUX_CMD[@]}" new-session -d -s e2e -x 80 -y 25 \
    "stty -g > '$WORK/stty.before'; TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 '$KOREDIT' '$GAME' 2> '$WORK/stderr'; echo \$? > '$WORK/status'; stty -g > '$WORK/stty.after'; sleep 30"
  "${TMUX_CMD[@]}" set-option -t e2e -g escape-time 0 >/dev/null
}

screen_text() { "${TMUX_CMD[@]}" capture-pane -p -t e2e; }

keys() { "${TMUX_CMD[@]}" send-keys -t e2e "$@"; sleep 0.15; }

# Literal text typed as keys.
type_text() { "${TMUX_CMD[@]}" send-keys -t e2e -l -- "$1"; sleep 0.15; }

wait_for() {
  local text=$1 tries=${2:-100}
  for ((i = 0; i < tries; i++)); do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for: $text"
}

wait_exit() {
  for ((i = 0; i < 100; i++)); do
    [ -s "$WORK/status" ] && [ -s "$WORK/stty.after" ] && return 0
    sleep 0.1
  done
  fail "koredit did not end"
}

exit_status() { cat "$WORK/status"; }

assert_terminal_restored() {
  cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "terminal settings not restored"
}

# Bytes of kor.exe outside offsets first..last (inclusive), as hex lines.
bytes_outside() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
a, b = int(sys.argv[2]), int(sys.argv[3])
sys.stdout.write((data[:a] + data[b + 1:]).hex())
PY
}

# Esc then Q at the main menu, waiting for the end.
quit_without_saving() {
  keys Escape
  wait_for "Q=quit"
  keys q
  wait_exit
}

# Q then S at the main menu, waiting for the end.
quit_and_save() {
  keys Q
  wait_for "S=Quit and Save"
  keys s
  wait_exit
}

# The run ended with status 0 and the terminal as it was.
expect_clean_end() {
  [ "$(exit_status)" = 0 ] || fail "exit status $(exit_status)"
  assert_terminal_restored
}

# Ends this run's tmux server and files, ready for the next make_game.
end_run() {
  "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true
  rm -rf "$GAME" "$WORK"/status "$WORK"/stty.*
}

# koredit started on a fresh demo folder, at the main menu.
start_at_menu() {
  make_game
  start_koredit "${1:-xterm-256color}"
  wait_for "Enter Choice"
}
