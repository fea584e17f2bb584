#!/usr/bin/env bash
# Shared steps of the runs that end koredit with a slot change not saved:
# the change (Right on the Apache's first slot, in the editor; with RENAME
# set, weapon 1 renamed to it in the weapon list first), each screen
# reached from the editor after it, and the checks of what the end kept:
# byte for byte what a hang-up (SIGHUP, sent by hand) keeps of the same
# changes, and applied by --import from another folder. Usage from a test:
# source changed_screens.sh "$@"   (it sources lib.sh and list_steps.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
# shellcheck source=list_steps.sh
source "$(dirname "${BASH_SOURCE[0]}")/list_steps.sh"

UNSAVED_NAME=kor.exe.unsaved.txt
RENAME=""

# What is not saved, as koredit counts it.
changes_words() { echo "1 slot change${RENAME:+ and 1 rename}"; }
# The line on standard error that says where the changes went, with the
# command that applies them from where koredit was started (the game folder
# was given as a full path).
kept_line() {
  echo "koredit: the unsaved slot changes${RENAME:+ and renames} are in $GAME/$UNSAVED_NAME; apply them with:" \
    "koredit --import $GAME/$UNSAVED_NAME $GAME"
}

# From the menu to the editor, and the changes there.
change_a_slot() {
  wait_for "Enter Choice"
  [ -z "$RENAME" ] || rename_weapon_1 "$RENAME"
  keys Enter
  wait_for "Helicopter:[1] Apache"
  keys Right
  wait_for " 1  │5016 "
}

# The screens the change can be left open on, each reached from the editor.
# shellcheck disable=SC2034 # the tests that source this file loop over these
CHANGED_SCREENS=(editor prompt picker viewer menu)
reach_editor() { :; }
reach_prompt() {
  keys r
  wait_for "Enter Number of rounds (0 - 32767?):?"
  type_text 12
  wait_for "? 12"
}
reach_picker() {
  keys Enter
  wait_for "Ctrl-Enter=Edit DB Name"
}
reach_viewer() {
  keys '?'
  wait_for "KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
}
reach_menu() {
  keys Escape
  wait_for "Enter Choice"
}
# The note that the terminal is too small, from the editor.
reach_size_note() {
  resize_window 80 23
  wait_for "this one is 80 x 23."
  screen_words | grep -qF "press Ctrl+C to quit. Ctrl+C keeps your $(changes_words) in $UNSAVED_NAME." ||
    fail "the note does not say what Ctrl+C does with the changes"
}

# What a hang-up keeps of the changes, for the checks: $WORK/kept.hangup,
# and the day it was kept in $WORK/kept.day.
make_hangup_reference() {
  make_game
  start_koredit_watched
  change_a_slot
  send_signal HUP
  wait_exit
  expect_ending "signal 1"
  cp "$GAME/$UNSAVED_NAME" "$WORK/kept.hangup" || fail "SIGHUP kept nothing"
  date +%F > "$WORK/kept.day"
  end_run
}

# expect_hangup_end WHAT [MESSAGE] : how the watched run ended, and what it
# said. A run that found its terminal gone says so (or, at the break's
# screen, MESSAGE, the break's own line) before where the change went, and
# ends with status 1, or by the hang-up when it came meanwhile; a run the
# hang-up ended first says no more than where the change went.
expect_hangup_end() {
  local what=$1 message=${2:-} said closed signalled kept
  said=$(cat "$WORK/stderr")
  kept=$(kept_line)
  closed="koredit: ${message:-the terminal was closed}
$kept"
  signalled="${message:+koredit: $message
}$kept"
  case $(ending) in
    "exit 1") [ "$said" = "$closed" ] || fail "$what: stderr: $said" ;;
    "signal 1" | "ended in the shell") [ "$said" = "$closed" ] || [ "$said" = "$signalled" ] || fail "$what: stderr: $said" ;;
    *) fail "$what: ended with '$(ending)'" ;;
  esac
}

# assert_kept_and_applied WHAT : the game folder's files as they were but
# for the kept file, which is the hang-up's byte for byte (its date aside
# when the day has turned since the hang-up's), and which --import run from
# another folder applies: the game file then holds the change, and WEAP.DB
# the rename.
assert_kept_and_applied() {
  local what=$1
  cmp -s "$GAME/kor.exe" "$WORK/kor.orig" || fail "$what: kor.exe written"
  cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "$what: WEAP.DB written"
  [ -f "$GAME/$UNSAVED_NAME" ] || fail "$what: no $UNSAVED_NAME"
  python3 - "$GAME/$UNSAVED_NAME" "$WORK/kept.hangup" "$WORK/kept.day" <<'PY' || fail "$what: the kept file is not the one a hang-up keeps"
import datetime, re, sys
kept, hangup = (open(p, 'rb').read() for p in sys.argv[1:3])
turned = open(sys.argv[3]).read().strip() != datetime.date.today().isoformat()
day = re.compile(rb'\d{4}-\d{2}-\d{2}')
sys.exit(0 if kept == hangup or (turned and day.sub(b'', kept) == day.sub(b'', hangup)) else 1)
PY
  [ -z "$RENAME" ] || grep -qxF "[Names]" "$GAME/$UNSAVED_NAME" || fail "$what: the kept file has no [Names] section"
  mkdir -p "$WORK/elsewhere"
  (cd "$WORK/elsewhere" && "$KOREDIT" --import "$GAME/$UNSAVED_NAME" "$GAME" </dev/null >"$WORK/out" 2>"$WORK/err") ||
    fail "$what: --import from another folder: $(cat "$WORK/err")"
  checks slots --changed "$GAME/kor.exe" "$WORK/kor.orig" 1:code+=44 || fail "$what: the import did not give the change back"
  if [ -n "$RENAME" ]; then
    grep -qaF ",$RENAME"$'\r' "$GAME/WEAP.DB" || fail "$what: the import did not give the rename back"
  else
    cmp -s "$GAME/WEAP.DB" "$WORK/weap.orig" || fail "$what: the import wrote WEAP.DB"
  fi
}
