#!/usr/bin/env bash
# Shared steps of the runs that kill the real binary with SIGKILL at
# different moments of Q S: after each kill WEAP.DB is the old file or the
# new one, kor.exe differs from the original only in whole slot records,
# written in order, and only once kor.exe.orig holds the original (and
# WEAP.DB is new only once WEAP.DB.orig holds its). Usage
# from a test: source crash_save.sh "$@", then crash_runs FIRST LAST.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
# shellcheck source=list_steps.sh
source "$(dirname "${BASH_SOURCE[0]}")/list_steps.sh"

RUNS=30

# The demo folder made to change on R Q S: its slot records zeroed (R puts
# the defaults back), and weapon 1 renamed in the list before it, so that
# the save writes WEAP.DB too. The old files are kept as $WORK/kor.old and
# $WORK/weap.old; the new ones are the demo's kor.exe ($WORK/kor.orig) and
# the WEAP.DB a save left in a run not killed ($WORK/weap.new).
make_game
python3 - "$GAME" "$WORK" <<'PY'
import sys
from kor_image import slot_position
game, work = sys.argv[1], sys.argv[2]
data = bytearray(open(game + '/kor.exe', 'rb').read())
for i in range(1, 41):
    pos = slot_position(i)
    data[pos:pos + 5] = b'\0' * 5
open(work + '/kor.old', 'wb').write(data)
open(work + '/weap.old', 'wb').write(open(game + '/WEAP.DB', 'rb').read())
PY
end_run

# Weapon 1 renamed in the list, then R, at the menu.
rename_then_restore() {
  rename_weapon_1 Renamed
  keys r
}

make_game
cp "$WORK/kor.old" "$GAME/kor.exe"
start_koredit
wait_for "Enter Choice"
rename_then_restore
quit_and_save
cp "$GAME/WEAP.DB" "$WORK/weap.new"
cmp -s "$WORK/weap.new" "$WORK/weap.old" && fail "the rename did not reach WEAP.DB"
end_run

# Checks the folders the runs left, each against the old and the new files;
# prints a line for each: "old", "new" or "partial" for kor.exe, or what is
# wrong with it.
check_folders() {
  python3 - "$WORK" "$@" <<'PY'
import os, re, sys
from kor_image import slot_position
work, games = sys.argv[1], sys.argv[2:]
def read(p): return open(p, 'rb').read()
old, new = read(work + '/kor.old'), read(work + '/kor.orig')
old_db, new_db = read(work + '/weap.old'), read(work + '/weap.new')
def records(b):
    out = []
    for i in range(1, 41):
        pos = slot_position(i)
        out.append((pos, b[pos:pos + 5]))
    return out
def outside(b):
    kept, last = b'', 0
    for pos, _ in records(b):
        kept += b[last:pos]
        last = pos + 5
    return kept + b[last:]
for game in games:
    image, db = read(game + '/kor.exe'), read(game + '/WEAP.DB')
    problems = []
    if db not in (old_db, new_db):
        problems.append('WEAP.DB is neither the old nor the new file')
    if len(image) != len(old) or outside(image) != outside(old):
        problems.append('kor.exe changed outside its slot records')
    # Slots that are empty in both files tell nothing; the others show how
    # far the writing got.
    states = []
    for (pos, r), (_, o), (_, n) in zip(records(image), records(old), records(new)):
        if o != n:
            states.append('old' if r == o else 'new' if r == n else 'torn')
        elif r != o:
            states.append('torn')
    if 'torn' in states:
        problems.append('a slot record is neither old nor new')
    written = states.count('new')
    if states[:written] != ['new'] * written:
        problems.append('slot records not written in order: %s' % states)
    if db == new_db and written != len(states):
        problems.append('WEAP.DB replaced before all of kor.exe was written')
    # The backup, once in place, is the whole original, and no record goes
    # out before it; a kill may leave a temporary file of the backup or of
    # WEAP.DB.
    backup = os.path.exists(game + '/kor.exe.orig')
    if backup and read(game + '/kor.exe.orig') != old:
        problems.append('kor.exe.orig is not the original')
    if written > 0 and not backup:
        problems.append('slot records written before the backup was made')
    # So is WEAP.DB's, before WEAP.DB is replaced.
    database_backup = os.path.exists(game + '/WEAP.DB.orig')
    if database_backup and read(game + '/WEAP.DB.orig') != old_db:
        problems.append('WEAP.DB.orig is not the original')
    if db == new_db and not database_backup:
        problems.append('WEAP.DB replaced before its backup was made')
    for name in os.listdir(game):
        if name not in ('kor.exe', 'kor.exe.orig', 'WEAP.DB', 'WEAP.DB.orig', 'README.DOC') and \
                not re.fullmatch(r'\.koredit-tmp-[A-Za-z0-9]{6}', name):
            problems.append('unexpected file ' + name)
    if problems:
        print('; '.join(problems))
    else:
        print('old' if written == 0 else 'new' if written == len(states) else 'partial')
PY
}

# crash_runs FIRST LAST : runs FIRST to LAST of the RUNS, each killed at its
# own delay from 0 to 5 ms, in steps of about 170 microseconds. Each run's
# folder is kept as $WORK/run.N, with its exit status and its delay, and all
# are checked at the end.
crash_runs() {
  local first=$1 last=$2 run pid
  local statuses=() delays=() folders=() states=()
  for ((run = first; run <= last; run++)); do
    delays[run]=$(awk -v r="$run" -v n="$RUNS" 'BEGIN { printf "%.6f", r * 0.005 / (n - 1) }')
    make_game
    cp "$WORK/kor.old" "$GAME/kor.exe"
    cp "$WORK/weap.old" "$GAME/WEAP.DB"
    start_koredit
    wait_for "Enter Choice"
    rename_then_restore
    keys Q
    wait_for "S=Quit and Save"
    pid=$(koredit_pid)
    # The kill is timed from just before S is sent: tmux takes about a
    # millisecond to pass the key on, and the save itself is as short.
    (sleep "${delays[run]}"; kill -KILL "$pid" 2>/dev/null || true) &
    "${TMUX_CMD[@]}" send-keys -t e2e s
    wait $!
    wait_exit
    statuses[run]=$(exit_status)
    "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true
    mv "$GAME" "$WORK/run.$run"
    rm -f "$WORK"/status "$WORK"/stty.*
  done

  local killed=0 finished=0 state status
  local -A seen=()
  for ((run = first; run <= last; run++)); do folders+=("$WORK/run.$run"); done
  mapfile -t states < <(check_folders "${folders[@]}")
  [ "${#states[@]}" = "${#folders[@]}" ] || fail "the folders were not all checked"
  for ((run = first; run <= last; run++)); do
    state=${states[run - first]}
    status=${statuses[run]}
    case $state in
      old | new | partial) ;;
      *) fail "run $run (delay ${delays[run]}s, status $status): $state" ;;
    esac
    case $status in
      137) killed=$((killed + 1)) ;;
      0)
        finished=$((finished + 1))
        [ "$state" = new ] || fail "run $run: a clean end left kor.exe $state"
        cmp -s "$WORK/run.$run/WEAP.DB" "$WORK/weap.new" || fail "run $run: a clean end left the old WEAP.DB"
        ;;
      *) fail "run $run: exit status $status" ;;
    esac
    seen[$state]=1
    echo "run $run: delay ${delays[run]}s, status $status, kor.exe $state"
  done
  echo "runs $first to $last: $killed killed, $finished finished; kor.exe seen: ${!seen[*]}"
}
