#!/usr/bin/env bash
# Shared steps of the end-to-end runs: a fresh game folder, koredit started
# in its own tmux server at 80 x 25 (or WINDOW_COLS x WINDOW_ROWS), keys
# sent, the screen and files read.
# Usage from a test: source lib.sh "$@"   (args: koredit make_demo_folder source_dir)
set -euo pipefail

KOREDIT=$1
MAKE_DEMO=$2
SOURCE_DIR=$3
WORK=$(mktemp -d)
GAME=$WORK/game
# The server's socket lives in the run's own folder, so it goes with it.
SOCKET=$WORK/tmux.sock
# The size of the window koredit starts in.
WINDOW_COLS=${WINDOW_COLS:-80}
WINDOW_ROWS=${WINDOW_ROWS:-25}
TMUX_CMD=(tmux -S "$SOCKET" -f /dev/null)
# The checks written in Python import kor_image from here.
export PYTHONPATH="$SOURCE_DIR/tests/e2e${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONDONTWRITEBYTECODE=1  # the runs leave the source tree as it was
# The interpreter itself, found once: a version manager's shim in front of
# it would cost a tenth of a second each time.
PYTHON=$(command python3 -c 'import sys; print(sys.executable)')
python3() { "$PYTHON" "$@"; }
# The shared byte checks and fixtures (tests/e2e/checks.py says each):
# checks VERB ARGS..., failing with the reason on standard error.
checks() { "$PYTHON" "$SOURCE_DIR/tests/e2e/checks.py" "$@"; }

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
  SCREEN_BEFORE_KEYS=""
  "${TMUX_CMD[@]}" new-session -d -s e2e -x "$WINDOW_COLS" -y "$WINDOW_ROWS" \
    "stty -g > '$WORK/stty.before'; TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 '$KOREDIT' '$GAME' 2> '$WORK/stderr'; echo \$? > '$WORK/status'; stty -g > '$WORK/stty.after'; sleep 30"
  "${TMUX_CMD[@]}" set-option -t e2e -g escape-time 0 >/dev/null
}

screen_text() { "${TMUX_CMD[@]}" capture-pane -p -t e2e; }

# poll CMD... : runs the command every 20 ms until it succeeds, for at most
# 10 seconds; fails when it never does.
poll() {
  local i
  for ((i = 0; i < 500; i++)); do
    "$@" && return 0
    sleep 0.02
  done
  return 1
}

# Keys are sent and not waited for: the keys of a run reach koredit in the
# order sent, and the step after them waits for what they must show, on a
# screen other than the one they were sent to (SCREEN_BEFORE_KEYS, until a
# wait_for has seen it change).
SCREEN_BEFORE_KEYS=""
keys() {
  SCREEN_BEFORE_KEYS=$(screen_text)
  "${TMUX_CMD[@]}" send-keys -t e2e "$@"
}

# Literal text typed as keys.
type_text() {
  SCREEN_BEFORE_KEYS=$(screen_text)
  "${TMUX_CMD[@]}" send-keys -t e2e -l -- "$1"
}

# Mouse reports as a terminal sends them in the SGR form, at ROW COL: a
# click (a press and a release of the left button), a double click (two, in
# one write) and a turn of the wheel (up or down).
sgr_report() { printf '\033[<%d;%d;%d%s' "$1" "$3" "$2" "$4"; }
click() { type_text "$(sgr_report 0 "$1" "$2" M)$(sgr_report 0 "$1" "$2" m)"; }
double_click() { type_text "$(sgr_report 0 "$1" "$2" M)$(sgr_report 0 "$1" "$2" m)$(sgr_report 0 "$1" "$2" M)$(sgr_report 0 "$1" "$2" m)"; }
wheel() { type_text "$(sgr_report "$([ "$1" = up ] && echo 64 || echo 65)" "$2" "$3" M)"; }

# The mouse modes the program has set in the window, as tmux sees them, each
# 0 or 1: any at all, button reports (1000), drags (1002), all motion (1003),
# the SGR (1006) and UTF-8 (1005) forms.
mouse_modes() {
  "${TMUX_CMD[@]}" display-message -p -t e2e \
    '#{mouse_any_flag}#{mouse_standard_flag}#{mouse_button_flag}#{mouse_all_flag}#{mouse_sgr_flag}#{mouse_utf8_flag}'
}

assert_no_mouse_mode() {
  [ "$(mouse_modes)" = 000000 ] || fail "a mouse mode is on: $(mouse_modes)"
}

screen_shows() { screen_text | grep -qF -- "$1"; }
screen_lacks() { ! screen_shows "$1"; }

# The window's words: its rows joined by a blank, runs of blanks as one, so
# that a message broken at blanks into rows reads whole.
screen_words() { screen_text | tr '\n' ' ' | tr -s ' '; }

# wait_for TEXT [SECONDS] : until the screen shows TEXT, and shows the same
# 20 ms later (a frame may reach the window in pieces), and is not the
# screen the last keys were sent to; for 10 seconds at most, or SECONDS.
# wait_for_words TEXT [SECONDS] : the same for a text that may be broken at
# blanks into rows, looked for in the window's words.
wait_for() { wait_shown "$1" "${2:-10}" rows; }
wait_for_words() { wait_shown "$1" "${2:-10}" words; }
wait_shown() {
  local text=$1 seconds=$2 view=$3 i now seen last=""
  for ((i = 0; i < seconds * 50; i++)); do
    now=$(screen_text)
    seen=$now
    [ "$view" = rows ] || seen=$(tr '\n' ' ' <<<"$now" | tr -s ' ')
    if [[ $seen == *"$text"* && $now == "$last" && $now != "$SCREEN_BEFORE_KEYS" ]]; then
      SCREEN_BEFORE_KEYS=""
      return 0
    fi
    last=$now
    sleep 0.02
  done
  fail "timed out waiting for: $text"
}

# Until the screen no longer shows TEXT.
wait_gone() { poll screen_lacks "$1" || fail "still shown: $1"; }

# Row N of the screen.
row() { screen_text | sed -n "${1}p"; }

# Whether row N of the screen is TEXT, or holds it.
row_is() { [ "$(row "$1")" = "$2" ]; }
row_shows() { row "$1" | grep -qF -- "$2"; }

ended() { [ -s "$WORK/status" ] && [ -s "$WORK/stty.after" ]; }
wait_exit() {
  poll ended || fail "koredit did not end"
  SCREEN_BEFORE_KEYS=""
}

exit_status() { cat "$WORK/status"; }

# run STATUS ARGS...: koredit ARGS with no terminal (no TERM, input from
# /dev/null, output to $WORK/out and $WORK/err); the status must be STATUS.
run() {
  local expected=$1 status=0
  shift
  (cd "$WORK" && env -u TERM "$KOREDIT" "$@" </dev/null >"$WORK/out" 2>"$WORK/err") || status=$?
  [ "$status" = "$expected" ] || fail "koredit $*: status $status, not $expected: $(cat "$WORK/err")"
}

assert_terminal_restored() {
  cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "terminal settings not restored"
  assert_no_mouse_mode
}

# Esc then Q at the main menu, waiting for the end.
quit_without_saving() {
  keys Escape
  wait_for "Q=quit"
  keys q
  wait_exit
}

# After a failed save: waits for the choice between leaving and the menu
# (either may be broken into rows), and checks that the failure's message
# between the question before it and the choice holds TEXT.
FAILED_SAVE_PROMPT="Q=quit without saving, Anything else goes to main menu."
wait_for_choice() {
  local said
  wait_for_words "$FAILED_SAVE_PROMPT"
  said=$(screen_words)
  said=${said%%"$FAILED_SAVE_PROMPT"*}
  said=${said##*"goes to main menu."}
  [[ $said == *"$1"* ]] || fail "no '$1' above the choice: $said"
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

# Ends this run's tmux server and its ending, keeping the game folder for
# the next run on it.
next_run() {
  "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true
  rm -f "$WORK"/status "$WORK"/stty.*
}

# Ends this run's tmux server and files, ready for the next make_game.
end_run() {
  next_run
  rm -rf "$GAME"
}

# koredit started on a fresh demo folder, at the main menu.
# shellcheck disable=SC2120 # the terminal type is optional
start_at_menu() {
  make_game
  start_koredit "${1:-xterm-256color}"
  wait_for "Enter Choice"
}

# --- Ends, files and the window, for the signal, resize and start-up runs ---

# Words put in front of koredit on its command line (a command that runs it
# under a limit or as another user, and then runs it in its place), and
# arguments put before the game folder.
LAUNCH_PREFIX=()
KOREDIT_ARGS=()

# write_watcher : $WORK/watch.pl, a small watcher that runs a command,
# records its pid in $WORK/pid and how it ended in $WORK/ending ("exit N" or
# "signal N"), and ends as it did. The watcher itself outlives a hang-up
# (an interactive shell sends one to its job as the window closes), so that
# it still records the end. (It is in Perl, which starts in a few
# milliseconds, as every run of the signal tests starts one.)
write_watcher() {
  cat > "$WORK/watch.pl" <<'PL'
my ($ending, $pid_file, @command) = @ARGV;
my $child = fork() // die "fork: $!";
if ($child == 0) { exec { $command[0] } @command or exit 127; }
$SIG{HUP} = 'IGNORE';
open(my $pid, '>', "$pid_file.new") or die; print $pid $child; close $pid;
rename("$pid_file.new", $pid_file) or die;
waitpid($child, 0);
my ($signal, $status) = ($? & 127, $? >> 8);
open(my $out, '>', "$ending.new") or die;
print $out ($signal ? "signal $signal" : "exit $status"); close $out;
rename("$ending.new", $ending) or die;
exit($signal ? 128 + $signal : $status);
PL
  rm -f "$WORK/pid" "$WORK/ending"
}

# start_koredit_watched [TERM] : as start_koredit, but koredit runs under
# the watcher (write_watcher); the shell's status is as usual. A crash
# leaves no core file behind. LAUNCH_PREFIX and KOREDIT_ARGS go on its
# command line.
# shellcheck disable=SC2120 # the terminal type is optional
start_koredit_watched() {
  local term=${1:-xterm-256color} launch=""
  SCREEN_BEFORE_KEYS=""
  if [ ${#LAUNCH_PREFIX[@]} -gt 0 ]; then launch=$(printf "'%s' " "${LAUNCH_PREFIX[@]}"); fi
  launch+="'$KOREDIT' "
  if [ ${#KOREDIT_ARGS[@]} -gt 0 ]; then launch+=$(printf "'%s' " "${KOREDIT_ARGS[@]}"); fi
  write_watcher
  "${TMUX_CMD[@]}" new-session -d -s e2e -x "$WINDOW_COLS" -y "$WINDOW_ROWS" \
    "stty -g > '$WORK/stty.before'; ulimit -c 0; TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 perl '$WORK/watch.pl' '$WORK/ending' '$WORK/pid' $launch'$GAME' 2> '$WORK/stderr'; echo \$? > '$WORK/status'; stty -g > '$WORK/stty.after'; sleep 30"
  "${TMUX_CMD[@]}" set-option -t e2e -g escape-time 0 >/dev/null
}

# start_koredit_in_shell : koredit typed at the prompt of an interactive
# shell in the window, as a player starts it, under the watcher, its
# standard error in $WORK/stderr; the shell is the window's first process
# and leads its session. The window is named koredit, and a second window
# beside it keeps the session when that one is closed.
start_koredit_in_shell() {
  SCREEN_BEFORE_KEYS=""
  write_watcher
  "${TMUX_CMD[@]}" new-session -d -s e2e -n koredit -x "$WINDOW_COLS" -y "$WINDOW_ROWS" \
    "env HISTFILE=/dev/null PS1='$ ' bash --norc --noprofile -i"
  "${TMUX_CMD[@]}" set-option -t e2e -g escape-time 0 >/dev/null
  "${TMUX_CMD[@]}" new-window -d -t e2e -n other "sleep 300"
  poll screen_shows '$' || fail "no shell prompt"
  "${TMUX_CMD[@]}" send-keys -t e2e:koredit -l -- \
    "TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 perl '$WORK/watch.pl' '$WORK/ending' '$WORK/pid' '$KOREDIT' '$GAME' 2> '$WORK/stderr'"
  "${TMUX_CMD[@]}" send-keys -t e2e:koredit Enter
}

# Until the watched koredit has ended, its terminal perhaps gone with it.
watched_ended() { [ -s "$WORK/ending" ]; }
wait_watched_end() { poll watched_ended || fail "koredit did not end"; }

# The pid of the running koredit: the watcher's record, or else the child
# of the pane's shell that runs $KOREDIT.
koredit_pid() {
  local pid shell_pid binary
  if [ -s "$WORK/pid" ]; then cat "$WORK/pid"; return 0; fi
  binary=$(readlink -f "$KOREDIT")
  shell_pid=$("${TMUX_CMD[@]}" display-message -p -t e2e '#{pane_pid}')
  for pid in $(pgrep -P "$shell_pid"); do
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$binary" ]; then echo "$pid"; return 0; fi
  done
  fail "no koredit process"
}

# taken CMD... : runs a command that sends input whose effect does not show
# on the screen (or must not), and waits until koredit has read it and waits
# for more. keys_taken KEY... does it for keys.
bytes_read() { sed -n 's/^rchar: //p' "/proc/$1/io"; }
read_more() { [ "$(bytes_read "$1")" -gt "$2" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat")" = S ]; }
taken() {
  local pid before
  pid=$(koredit_pid)
  before=$(bytes_read "$pid")
  "$@"
  poll read_more "$pid" "$before" || fail "koredit did not read the input of: $*"
  sleep 0.02  # for whatever it drew to reach the window
  SCREEN_BEFORE_KEYS=""
}
keys_taken() { taken keys "$@"; }

# send_signal NAME : the signal to koredit alone, not to its process group.
send_signal() { kill -s "$1" "$(koredit_pid)"; }

# How a watched run ended: "exit N" or "signal N".
ending() { cat "$WORK/ending" 2>/dev/null || echo "unknown"; }

expect_ending() {
  [ "$(ending)" = "$1" ] || fail "ended with '$(ending)', not '$1'"
}

# entries DIR, all_entries DIR: the names in DIR one a line, in the order
# ls gives them; all_entries counts the hidden ones too, as ls -A does.
entries() ( shopt -s nullglob; for path in "$1"/*; do printf '%s\n' "${path##*/}"; done )
all_entries() ( shopt -s dotglob; entries "$1" )

# The state of every entry in the given folders (default: the game folder):
# type and mode, size, inode, modification time, link target; then the
# contents' hash of every regular file.
file_states() {
  local top
  for top in "${@:-$GAME}"; do
    find "$top" -printf '%p %M %s %i %T@ -> %l\n' | LC_ALL=C sort
    find "$top" -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum
  done
}

# record_files [DIR...] now; assert_nothing_written later: no entry of those
# folders was created, removed, replaced or written meanwhile.
# shellcheck disable=SC2120 # no folders given means the game folder
record_files() {
  printf '%s\n' "${@:-$GAME}" > "$WORK/recorded.dirs"
  file_states "$@" > "$WORK/files.before"
}

assert_nothing_written() {
  local dirs=()
  mapfile -t dirs < "$WORK/recorded.dirs"
  file_states "${dirs[@]}" > "$WORK/files.after"
  diff "$WORK/files.before" "$WORK/files.after" >&2 || fail "files were written"
}

resize_window() { "${TMUX_CMD[@]}" resize-window -t e2e -x "$1" -y "$2"; }

# The whole window as it looks: each row as runs of text with their
# foreground, background and attributes (a blank shows no foreground, so
# none is given for it), then the cursor's place when it shows.
screen_cells() {
  "${TMUX_CMD[@]}" capture-pane -e -p -t e2e | checks cells
  "${TMUX_CMD[@]}" display-message -p -t e2e '#{?cursor_flag,cursor at #{cursor_x} #{cursor_y},cursor hidden}'
}

# wait_for_cells FILE : until the window is exactly as screen_cells wrote it
# into FILE.
cells_are() { screen_cells | cmp -s - "$1"; }
wait_for_cells() {
  poll cells_are "$1" && return 0
  screen_cells | diff "$1" - >&2 || true
  fail "the window was not drawn as before"
}

# noise TAG SIZE FILE : SIZE bytes that look random, the same on every run.
noise() { checks noise "$1" "$2" "$3"; }

# The game folder's slot records zeroed, so that R changes all forty of
# them back to the defaults; the zeroed file is kept as $WORK/kor.zeroed.
zero_slot_records() { checks zero-slots "$GAME/kor.exe" "$GAME/kor.exe" "$WORK/kor.zeroed"; }

# Whether every slot record of kor.exe is the one of the file OLD or of the
# file NEW, whole (prints the torn ones, if any, and fails).
assert_records_whole() { checks records-whole "$GAME/kor.exe" "$1" "$2" || fail "a slot record is torn"; }

# The rows of the window joined, for text that may wrap.
screen_joined() { screen_text | tr -d '\n'; }
