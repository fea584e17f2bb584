#!/usr/bin/env bash
# The main menu on the demo folder: Esc Q leaves kor.exe as it was; R Q S
# writes exactly the defaults' slot bytes; the terminal is given back.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# 0. The command line: --help and --version answer without a terminal and
#    without touching a file; anything else is a usage error with status 2.
mkdir "$WORK/empty"
(cd "$WORK/empty" && "$KOREDIT" --help </dev/null >"$WORK/out" 2>"$WORK/err") || fail "--help failed"
grep -qF "Usage: koredit [--no-backup] [DIR]" "$WORK/out" || fail "--help text"
(cd "$WORK/empty" && "$KOREDIT" --version </dev/null >"$WORK/out" 2>"$WORK/err") || fail "--version failed"
grep -qE '^koredit [0-9]' "$WORK/out" || fail "--version text"
[ -z "$(ls -A "$WORK/empty")" ] || fail "--help or --version touched the folder"
usage_error() {
  local expected=$1 status=0
  shift
  (cd "$WORK/empty" && "$KOREDIT" "$@" </dev/null >"$WORK/out" 2>"$WORK/err") || status=$?
  [ "$status" = 2 ] || fail "koredit $*: status $status, not 2"
  grep -qF -- "$expected" "$WORK/err" || { cat "$WORK/err" >&2; fail "koredit $*: no '$expected'"; }
  grep -qF "Usage: koredit [--no-backup] [DIR]" "$WORK/err" || fail "koredit $*: no usage line"
}
usage_error "unknown option '-x'" -x
usage_error "too many arguments" a b
usage_error "empty folder name" ""
[ -z "$(ls -A "$WORK/empty")" ] || fail "a usage error touched the folder"
rm -rf "$WORK/empty" "$WORK/out" "$WORK/err"

# The line a normal end leaves on standard output, once the terminal is back.
# The line may be longer than the window: its wrapped rows are joined.
expect_summary() {
  "${TMUX_CMD[@]}" capture-pane -p -J -t e2e | grep -qxF "koredit: $1" || fail "no 'koredit: $1' after the end"
}

# 1. Esc Q: nothing written to kor.exe, and WEAP.DB, whose bytes would not
#    change, is not written either (its time stays as it was).
start_at_menu xterm-256color
touch -d '2001-01-01 00:00' "$GAME/WEAP.DB"
screen_text | grep -qF "[Enter] = Edit Helicopters" || fail "menu row missing"
keys Escape
wait_for "Q=quit, Anything else goes to main menu."
keys q
wait_exit
expect_clean_end
expect_summary "kor.exe left as it was; WEAP.DB left as it was"
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "kor.exe changed after Esc Q"
cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "WEAP.DB lines changed after Esc Q"
[ "$(stat -c %Y "$GAME/WEAP.DB")" = "$(date -d '2001-01-01 00:00' +%s)" ] || fail "WEAP.DB written after Esc Q"
[ -e "$GAME/WEAP.DB.orig" ] && fail "a backup of an unchanged WEAP.DB"
end_run

# 2. R Q S on a kor.exe whose slot records are zeroed: the result equals the
#    demo file byte for byte (the defaults back in place, nothing else touched).
make_game
zero_slot_records
start_koredit screen
wait_for "Enter Choice"
keys x          # an unknown key only redraws
keys Escape
wait_for "Q=quit"
keys Escape     # Esc Esc goes back to the menu
poll screen_lacks "Q=quit" || fail "confirmation still shown after Esc Esc"
keys r
keys Q
wait_for "S=Quit and Save, Anything else goes to main menu."
keys s
wait_exit
expect_clean_end
expect_summary "kor.exe: 29 slots written (backup: kor.exe.orig); WEAP.DB left as it was"  # 11 defaults are empty
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "R Q S did not write exactly the defaults"
end_run

# 3. A second koredit on the same folder is refused while the first runs.
start_at_menu xterm
second=$(mktemp)
"${TMUX_CMD[@]}" new-window -t e2e -d "TERM=xterm '$KOREDIT' '$GAME' 2> '$second'; echo \$? >> '$second'"
second_waits() { "${TMUX_CMD[@]}" capture-pane -p -t e2e:1 | grep -qF "Hit any key to return to system"; }
poll second_waits || fail "the second editor shows no failure"
"${TMUX_CMD[@]}" send-keys -t e2e:1 x
second_ended() { grep -q '^1$' "$second" 2>/dev/null; }
poll second_ended || true
grep -qF "kor.exe is locked by another program (another koredit on this folder, or any program holding a lock on it)" \
  "$second" || { cat "$second" >&2; fail "second editor not refused"; }
rm -f "$second"
quit_without_saving
end_run

# 4. SIGTERM during the menu: the terminal comes back, no file is written.
start_at_menu tmux-256color
keys_taken r
pkill -TERM -f "$KOREDIT $GAME" || pkill -TERM -x koredit
wait_exit
assert_terminal_restored
cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "kor.exe changed after SIGTERM"
cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "WEAP.DB changed after SIGTERM"
echo "main menu end-to-end: passed"
