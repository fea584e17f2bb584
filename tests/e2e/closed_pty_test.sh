#!/usr/bin/env bash
# A pseudo-terminal whose master side is closed, as a terminal window's is
# when it closes, with koredit in the foreground of the shell that leads
# its session (bash -c 'koredit GAME; true'): a driver of the test's own
# (closed_pty.py) types the keys and closes it; nothing is sent to koredit.
# With a slot change not saved, on each screen it can be left open on and
# on the break's screen, the change is kept as a hang-up keeps it, byte for
# byte, and applies from another folder; koredit says the terminal was
# closed and ends with status 1 (or by the hang-up, should the shell's
# ending send it first). A close while a failure at start waits for its key
# ends the run there, and says why it failed.
# shellcheck source=changed_screens.sh
source "$(dirname "$0")/changed_screens.sh" "$@"

DRIVER=$SOURCE_DIR/tests/e2e/closed_pty.py
# The keys of each step, as the terminal sends them, and what the step
# draws.
CHANGE=('\r' "Helicopter:[1] Apache" '\x1b[C' "5016")
declare -A STEPS=(
  [editor]=""
  [prompt]="r|Enter Number of rounds (0 - 32767?):?|12|12"
  [picker]="\r|Ctrl-Enter=Edit DB Name"
  [viewer]="?|KOREDIT - THE WEAPON LOADOUT EDITOR FOR KOR"
  [menu]="\x1b|Enter Choice"
  [break]="\x03|Hit any key to return to system"
)

# close_on FIRST [KEYS TEXT]... : koredit on the game folder in the driver's
# terminal, the keys typed, the terminal closed; how koredit ended goes to
# $WORK/ending.
close_on() {
  python3 "$DRIVER" "$KOREDIT" "$GAME" "$WORK/stderr" "$@" >"$WORK/ending" || fail "the driver: $*"
}

make_hangup_reference

for screen in "${CHANGED_SCREENS[@]}" break; do
  what="the terminal closed at the $screen"
  make_game
  IFS='|' read -r -a steps <<<"${STEPS[$screen]}"
  close_on "Enter Choice" "${CHANGE[@]}" "${steps[@]}"
  expect_hangup_end "$what" "$([ "$screen" = break ] && echo '*Break*')"
  assert_kept_and_applied "$what"
  end_run
done

# A failure at start waiting for its key: nothing to keep, the reason said.
make_game
rm "$GAME/WEAP.DB"
record_files
close_on "Hit any key to return to system"
case $(ending) in
  "exit 1") [ "$(cat "$WORK/stderr")" = "koredit: File not found: WEAP.DB" ] || fail "the failure's wait: stderr: $(cat "$WORK/stderr")" ;;
  "signal 1" | "ended in the shell") ;;
  *) fail "the failure's wait: ended with '$(ending)'" ;;
esac
assert_nothing_written
end_run
echo "closed pty end-to-end: passed"
