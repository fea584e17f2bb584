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
  "${TMUX_CMD[@]}" new-session -d -s e2e -x "$WINDOW_COLS" -y "$WINDOW_ROWS" \
    "stty -g > '$WORK/stty.before'; TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 '$KOREDIT' '$GAME' 2> '$WORK/stderr'; echo \$? > '$WORK/status'; stty -g > '$WORK/stty.after'; sleep 30"
  "${TMUX_CMD[@]}" set-option -t e2e -g escape-time 0 >/dev/null
}

screen_text() { "${TMUX_CMD[@]}" capture-pane -p -t e2e; }

keys() { "${TMUX_CMD[@]}" send-keys -t e2e "$@"; sleep 0.15; }

# Literal text typed as keys.
type_text() { "${TMUX_CMD[@]}" send-keys -t e2e -l -- "$1"; sleep 0.15; }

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

# --- Ends, files and the window, for the signal, resize and start-up runs ---

# Words put in front of koredit on its command line (a command that runs it
# under a limit or as another user, and then runs it in its place), and
# arguments put before the game folder.
LAUNCH_PREFIX=()
KOREDIT_ARGS=()

# start_koredit_watched [TERM] : as start_koredit, but koredit runs under a
# small watcher that records its pid in $WORK/pid and how it ended in
# $WORK/ending ("exit N" or "signal N"); the shell's status is as usual. A
# crash leaves no core file behind. LAUNCH_PREFIX and KOREDIT_ARGS go on
# its command line.
start_koredit_watched() {
  local term=${1:-xterm-256color} launch=""
  if [ ${#LAUNCH_PREFIX[@]} -gt 0 ]; then launch=$(printf "'%s' " "${LAUNCH_PREFIX[@]}"); fi
  launch+="'$KOREDIT' "
  if [ ${#KOREDIT_ARGS[@]} -gt 0 ]; then launch+=$(printf "'%s' " "${KOREDIT_ARGS[@]}"); fi
  cat > "$WORK/watch.py" <<'PY'
import os, resource, subprocess, sys
ending, pid_file = sys.argv[1], sys.argv[2]
def no_core_file():
    resource.setrlimit(resource.RLIMIT_CORE, (0, resource.getrlimit(resource.RLIMIT_CORE)[1]))
child = subprocess.Popen(sys.argv[3:], preexec_fn=no_core_file)
with open(pid_file + '.new', 'w') as f:
    f.write(str(child.pid))
os.rename(pid_file + '.new', pid_file)
rc = child.wait()
with open(ending, 'w') as f:
    f.write('signal %d' % -rc if rc < 0 else 'exit %d' % rc)
sys.exit(128 - rc if rc < 0 else rc)
PY
  rm -f "$WORK/pid" "$WORK/ending"
  "${TMUX_CMD[@]}" new-session -d -s e2e -x "$WINDOW_COLS" -y "$WINDOW_ROWS" \
    "stty -g > '$WORK/stty.before'; TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 python3 '$WORK/watch.py' '$WORK/ending' '$WORK/pid' $launch'$GAME' 2> '$WORK/stderr'; echo \$? > '$WORK/status'; stty -g > '$WORK/stty.after'; sleep 30"
  "${TMUX_CMD[@]}" set-option -t e2e -g escape-time 0 >/dev/null
}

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

# send_signal NAME : the signal to koredit alone, not to its process group.
send_signal() { kill -s "$1" "$(koredit_pid)"; }

# How a watched run ended: "exit N" or "signal N".
ending() { cat "$WORK/ending" 2>/dev/null || echo "unknown"; }

expect_ending() {
  [ "$(ending)" = "$1" ] || fail "ended with '$(ending)', not '$1'"
}

# The state of every entry in the given folders (default: the game folder):
# type, size, inode, modification time, contents' hash, link target.
file_states() {
  python3 - "${@:-$GAME}" <<'PY'
import hashlib, os, stat, sys
def walk(path):
    st = os.lstat(path)
    line = [path, oct(st.st_mode), str(st.st_size), str(st.st_ino), str(st.st_mtime_ns)]
    if stat.S_ISLNK(st.st_mode):
        line.append('-> ' + os.readlink(path))
    elif stat.S_ISREG(st.st_mode):
        with open(path, 'rb') as f:
            line.append(hashlib.sha256(f.read()).hexdigest())
    print(' '.join(line))
    if stat.S_ISDIR(st.st_mode):
        for name in sorted(os.listdir(path)):
            walk(os.path.join(path, name))
for top in sys.argv[1:]:
    walk(top)
PY
}

# record_files [DIR...] now; assert_nothing_written later: no entry of those
# folders was created, removed, replaced or written meanwhile.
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
  "${TMUX_CMD[@]}" capture-pane -e -p -t e2e | python3 -c '
import re, sys
state = {"fg": "-", "bg": "-", "flags": frozenset()}
FLAG_ON = {1: "bold", 2: "dim", 3: "italic", 4: "underline", 5: "blink", 7: "reverse", 8: "hidden", 9: "strike"}
FLAG_OFF = {22: {"bold", "dim"}, 23: {"italic"}, 24: {"underline"}, 25: {"blink"}, 27: {"reverse"}, 28: {"hidden"}, 29: {"strike"}}
def apply(params):
    codes = [int(p) if p else 0 for p in params.split(";")]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg="-", bg="-", flags=frozenset())
        elif c in FLAG_ON:
            state["flags"] = state["flags"] | {FLAG_ON[c]}
        elif c in FLAG_OFF:
            state["flags"] = state["flags"] - FLAG_OFF[c]
        elif 30 <= c <= 37 or 90 <= c <= 97:
            state["fg"] = str(c)
        elif 40 <= c <= 47 or 100 <= c <= 107:
            state["bg"] = str(c)
        elif c in (38, 48):
            n = 3 if codes[i + 1] == 5 else 5
            state["fg" if c == 38 else "bg"] = ":".join(map(str, codes[i:i + n]))
            i += n - 1
        elif c == 39:
            state["fg"] = "-"
        elif c == 49:
            state["bg"] = "-"
        i += 1
for line in sys.stdin.read().split("\n"):
    cells = []
    for part in re.split(r"(\x1b\[[0-9;]*m)", line):
        if part.startswith("\x1b["):
            apply(part[2:-1])
            continue
        for ch in part:
            fg = "-" if ch == " " and "reverse" not in state["flags"] else state["fg"]
            cells.append((ch, (fg, state["bg"], ",".join(sorted(state["flags"])))))
    while cells and cells[-1] == (" ", ("-", "-", "")):
        cells.pop()
    out, look = "", None
    for ch, cell_look in cells:
        if cell_look != look:
            out += "{%s %s %s}" % cell_look
            look = cell_look
        out += ch
    print(out)
'
  "${TMUX_CMD[@]}" display-message -p -t e2e '#{?cursor_flag,cursor at #{cursor_x} #{cursor_y},cursor hidden}'
}

# wait_for_cells FILE : until the window is exactly as screen_cells wrote it
# into FILE.
wait_for_cells() {
  for ((i = 0; i < 100; i++)); do
    if screen_cells | cmp -s - "$1"; then return 0; fi
    sleep 0.1
  done
  screen_cells | diff "$1" - >&2 || true
  fail "the window was not drawn as before"
}

# The game folder's slot records zeroed, so that R changes all forty of
# them back to the defaults; the zeroed file is kept as $WORK/kor.zeroed.
zero_slot_records() {
  python3 - "$GAME/kor.exe" "$WORK/kor.zeroed" <<'PY'
import sys
from kor_image import slot_position
data = bytearray(open(sys.argv[1], 'rb').read())
for i in range(1, 41):
    pos = slot_position(i)
    data[pos:pos + 5] = b'\0' * 5
for path in sys.argv[1:]:
    open(path, 'wb').write(data)
PY
}

# Whether every slot record of kor.exe is the one of the file OLD or of the
# file NEW, whole (prints the torn ones, if any, and fails).
assert_records_whole() {
  python3 - "$GAME/kor.exe" "$1" "$2" <<'PY' || fail "a slot record is torn"
import sys
from kor_image import slot_position
now, old, new = (open(p, 'rb').read() for p in sys.argv[1:])
torn = [i for i in range(1, 41)
        if now[slot_position(i):slot_position(i) + 5] not in
        (old[slot_position(i):slot_position(i) + 5], new[slot_position(i):slot_position(i) + 5])]
if torn:
    print("torn records:", torn)
    sys.exit(1)
PY
}

# The rows of the window joined, for text that may wrap.
screen_joined() { screen_text | tr -d '\n'; }
