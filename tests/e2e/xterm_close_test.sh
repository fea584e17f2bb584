#!/usr/bin/env bash
# An xterm window on a virtual X display (Xvfb), koredit in the foreground
# of the shell in it and a slot change not saved, closed as a desktop
# closes a window: by its close button (the window manager's
# WM_DELETE_WINDOW, which xterm answers by hanging up its shell and
# ending), and by a window manager's forced close (xdotool windowkill,
# which cuts xterm off the display as xkill does). Nothing is sent to
# koredit. On each screen the change can be left open on, it is kept as a
# hang-up keeps it, byte for byte, and applies from another folder.
# Needs Xvfb, xterm and xdotool (scripts/install-deps.sh test).
# shellcheck source=changed_screens.sh
source "$(dirname "$0")/changed_screens.sh" "$@"

for tool in Xvfb xterm xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh test installs it)"
done

# The display, on a number the server picks free, gone with the run.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB=$!
trap 'kill "$XVFB" 2>/dev/null || true; cleanup' EXIT
poll test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
DISPLAY=:$(cat "$WORK/display")
export DISPLAY
XTERM=""
WINDOW=""

# start_in_xterm : an 80 x 25 xterm running a shell that runs koredit
# under the watcher; what the shell's terminal shows is logged in
# $WORK/xterm.log. xterm takes the keys xdotool sends its window.
start_in_xterm() {
  write_watcher
  rm -f "$WORK/xterm.log"
  LOG_MARK=0
  xterm -geometry 80x25 -xrm 'XTerm*allowSendEvents: true' -l -lf "$WORK/xterm.log" -e bash -c \
    "TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 perl '$WORK/watch.pl' '$WORK/ending' '$WORK/pid' '$KOREDIT' '$GAME' 2> '$WORK/stderr'; true" \
    2>>"$WORK/xterm.err" &
  XTERM=$!
  WINDOW=$(xdotool search --sync --pid "$XTERM" | head -1)
  [ -n "$WINDOW" ] || fail "no xterm window"
  drawn "Enter Choice"
}

# drawn TEXT : until koredit has drawn TEXT in the window since the last
# keys (the log's text, the terminal's controls and blanks taken out).
LOG_MARK=0
shows_in_log() {
  python3 - "$WORK/xterm.log" "$LOG_MARK" "$1" <<'PY'
import sys
from closed_pty import CONTROLS
drawn = CONTROLS.sub(b'', open(sys.argv[1], 'rb').read()[int(sys.argv[2]):]).decode('utf-8', 'replace')
sys.exit(0 if sys.argv[3].replace(' ', '') in drawn.replace(' ', '') else 1)
PY
}
drawn() { poll shows_in_log "$1" || fail "koredit did not draw: $1"; }

# xkeys TEXT KEY... : the keys typed in the window, until koredit has read
# them, drawn TEXT and waits for more. (xdotool's complaint about the focus
# on a display without a window manager is not shown.)
send_keys() { xdotool key --window "$WINDOW" "$@" 2>/dev/null; }
xkeys() {
  local text=$1
  shift
  LOG_MARK=$(stat -c %s "$WORK/xterm.log")
  taken send_keys "$@"
  drawn "$text"
}

x_change_a_slot() {
  xkeys "Helicopter:[1] Apache" Return
  xkeys "5016" Right
}
x_reach_editor() { :; }
x_reach_prompt() {
  xkeys "Enter Number of rounds (0 - 32767?):?" r
  xkeys "12" 1 2
}
x_reach_picker() { xkeys "Ctrl-Enter=Edit DB Name" Return; }
x_reach_viewer() { xkeys "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR" question; }
x_reach_menu() { xkeys "Enter Choice" Escape; }

close_xterm() {
  case $1 in
    close-button) python3 "$SOURCE_DIR/tests/e2e/x_close_window.py" "$WINDOW" || fail "WM_DELETE_WINDOW not sent" ;;
    forced) xdotool windowkill "$WINDOW" 2>/dev/null ;;
  esac
  local i
  for ((i = 0; i < 500; i++)); do
    kill -0 "$XTERM" 2>/dev/null || break
    sleep 0.02
  done
  ! kill -0 "$XTERM" 2>/dev/null || fail "xterm stayed after its window was closed"
  wait "$XTERM" 2>/dev/null || true
}

make_hangup_reference

for how in close-button forced; do
  for screen in "${CHANGED_SCREENS[@]}"; do
    what="xterm closed ($how) at the $screen"
    make_game
    start_in_xterm
    x_change_a_slot
    "x_reach_$screen"
    close_xterm "$how"
    wait_watched_end
    expect_hangup_end "$what"
    assert_kept_and_applied "$what"
    end_run
  done
done
echo "xterm close end-to-end: passed"
