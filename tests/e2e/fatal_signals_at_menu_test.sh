#!/usr/bin/env bash
# Every signal whose default ends a process without a core dump, sent to
# koredit at the menu: each gives the terminal back (its settings as
# before, no mouse mode left on), writes nothing, and ends koredit by that
# same signal. (Those that dump core: core_signals_at_menu_test.sh; in the
# editor: fatal_signals_in_editor_test.sh.)
# shellcheck source=signals.sh
source "$(dirname "$0")/signals.sh" "$@"

for sig in "${ENDING_SIGNALS[@]}"; do expect_fatal_signal "$sig" menu; done
echo "fatal signals at the menu end-to-end: passed"
