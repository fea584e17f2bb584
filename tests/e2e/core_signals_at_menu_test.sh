#!/usr/bin/env bash
# Every signal whose default ends a process with a core dump, sent to
# koredit at the menu: each gives the terminal back (its settings as
# before, no mouse mode left on), writes nothing, and ends koredit by that
# same signal.
# shellcheck source=signals.sh
source "$(dirname "$0")/signals.sh" "$@"

for sig in "${CORE_SIGNALS[@]}"; do expect_fatal_signal "$sig" menu; done
echo "core-dumping signals at the menu end-to-end: passed"
