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
checks zero-slots "$GAME/kor.exe" "$WORK/kor.old"
cp "$GAME/WEAP.DB" "$WORK/weap.old"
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
check_folders() { checks crash-folders "$WORK" "$@"; }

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
