#!/usr/bin/env bash
# The real binary killed with SIGKILL 0 to 2.4 ms after S of Q S is sent,
# at fifteen moments (the later ones: crash_save_late_test.sh).
# shellcheck source=crash_save.sh
source "$(dirname "$0")/crash_save.sh" "$@"

crash_runs 0 14
echo "crash during save, early kills, end-to-end: passed"
