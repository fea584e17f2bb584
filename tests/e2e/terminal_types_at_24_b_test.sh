#!/usr/bin/env bash
# The terminal types koredit is tried on (rxvt-unicode linux xterm) at 80 x 24:
# every screen shows what it needs on its 24 rows.
WINDOW_ROWS=24
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"
# shellcheck source=session_at_24.sh
source "$(dirname "$0")/session_at_24.sh"

for term in rxvt-unicode linux xterm; do
  session_at_24 "$term"
done
echo "terminal types at 80 x 24 (rxvt-unicode linux xterm) end-to-end: passed"
