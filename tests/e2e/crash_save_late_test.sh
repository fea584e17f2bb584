#!/usr/bin/env bash
# The real binary killed with SIGKILL 2.6 to 5 ms after S of Q S is sent,
# at fifteen moments, most of them once the save is done or nearly (the
# earlier ones: crash_save_early_test.sh).
# shellcheck source=crash_save.sh
source "$(dirname "$0")/crash_save.sh" "$@"

crash_runs 15 29
echo "crash during save, late kills, end-to-end: passed"
