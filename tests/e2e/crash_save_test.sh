# The real binary killed with SIGKILL at different moments of Q S: after
# each kill WEAP.DB is the old file or the new one, kor.exe differs from the
# original only in whole slot records, written in order, and only once
# kor.exe.orig holds the original.
source "$(dirname "$0")/lib.sh" "$@"

RUNS=30

# The demo folder made to change on R Q S: its slot records zeroed (R puts
# the defaults back) and WEAP.DB with LF line ends (the save writes CR LF).
# Keeps the old and the new files in $WORK.
make_changing_game() {
  make_game
  python3 - "$GAME" "$WORK" <<'PY'
import sys
from kor_image import slot_position
game, work = sys.argv[1], sys.argv[2]
data = bytearray(open(game + '/kor.exe', 'rb').read())
for i in range(1, 41):
    pos = slot_position(i)
    data[pos:pos + 5] = b'\0' * 5
open(game + '/kor.exe', 'wb').write(data)
open(work + '/kor.old', 'wb').write(data)
db = open(game + '/WEAP.DB', 'rb').read().replace(b'\r\n', b'\n')
open(game + '/WEAP.DB', 'wb').write(db)
open(work + '/weap.old', 'wb').write(db)
PY
}

# Checks the folder after a run; prints "old", "new" or "partial" for kor.exe.
check_folder() {
  python3 - "$GAME" "$WORK" <<'PY'
import os, re, sys
from kor_image import slot_position
game, work = sys.argv[1], sys.argv[2]
def read(p): return open(p, 'rb').read()
image, old, new = read(game + '/kor.exe'), read(work + '/kor.old'), read(work + '/kor.orig')
db = read(game + '/WEAP.DB')
problems = []
if db not in (read(work + '/weap.old'), read(work + '/weap.orig')):
    problems.append('WEAP.DB is neither the old nor the new file')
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
if len(image) != len(old) or outside(image) != outside(old):
    problems.append('kor.exe changed outside its slot records')
# Slots that are empty in both files tell nothing; the others show how far
# the writing got.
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
if db == read(work + '/weap.orig') and written != len(states):
    problems.append('WEAP.DB replaced before all of kor.exe was written')
# The backup, once in place, is the whole original, and no record goes out
# before it; a kill may leave a temporary file of the backup or of WEAP.DB.
backup = os.path.exists(game + '/kor.exe.orig')
if backup and read(game + '/kor.exe.orig') != old:
    problems.append('kor.exe.orig is not the original')
if written > 0 and not backup:
    problems.append('slot records written before the backup was made')
for name in os.listdir(game):
    if name not in ('kor.exe', 'kor.exe.orig', 'WEAP.DB', 'README.DOC') and \
            not re.fullmatch(r'\.koredit-tmp-[A-Za-z0-9]{6}', name):
        problems.append('unexpected file ' + name)
if problems:
    print('; '.join(problems))
    sys.exit(1)
print('old' if written == 0 else 'new' if written == len(states) else 'partial')
PY
}

killed=0
finished=0
declare -A seen=()
for ((run = 0; run < RUNS; run++)); do
  # 0 to 5 ms, in steps of about 170 microseconds.
  delay=$(awk -v r="$run" -v n="$RUNS" 'BEGIN { printf "%.6f", r * 0.005 / (n - 1) }')
  make_changing_game
  start_koredit
  wait_for "Enter Choice"
  keys r
  keys Q
  wait_for "S=Quit and Save"
  pid=$(koredit_pid)
  # The kill is timed from just before S is sent: tmux takes about a
  # millisecond to pass the key on, and the save itself is as short.
  (sleep "$delay"; kill -KILL "$pid" 2>/dev/null || true) &
  "${TMUX_CMD[@]}" send-keys -t e2e s
  wait $!
  wait_exit
  status=$(exit_status)
  state=$(check_folder) || fail "run $run (delay ${delay}s, status $status): $state"
  case $status in
    137) killed=$((killed + 1)) ;;
    0)
      finished=$((finished + 1))
      [ "$state" = new ] || fail "run $run: a clean end left kor.exe $state"
      cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "run $run: a clean end left the old WEAP.DB"
      ;;
    *) fail "run $run: exit status $status" ;;
  esac
  seen[$state]=1
  echo "run $run: delay ${delay}s, status $status, kor.exe $state"
  end_run
done
echo "crash during save end-to-end: passed ($killed killed, $finished finished; kor.exe seen: ${!seen[*]})"
