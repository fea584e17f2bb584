#!/usr/bin/env bash
# Runs each fuzz target for a given time on a copy of its seed corpus.
#
#   tests/fuzz/run_long.sh <fuzz-build-dir> <seconds>
#
# <fuzz-build-dir> is configured with -DCMAKE_CXX_COMPILER=clang++
# -DKOREDIT_FUZZ=ON -DKOREDIT_BUILD_TESTS=OFF; the targets are brought up to
# date first. Each target works in <fuzz-build-dir>/fuzz-long/<target>/:
# corpus/ (the seeds, plus what earlier runs found), artifacts/ (an input
# that crashed it) and log. The source tree is never written. Prints one
# line per target and exits non-zero when any target crashed.
set -u

if [ $# -ne 2 ] || ! [[ $2 =~ ^[0-9]+$ ]] || [ "$2" -lt 1 ]; then
  echo "usage: $0 <fuzz-build-dir> <seconds>" >&2
  exit 2
fi
build=$1
seconds=$2
seeds=$(cd "$(dirname "$0")" && pwd)/corpus
targets=(weapon_db number_answer key_decoder readme_lines loadout_text slot_area)

if ! cmake --build "$build" --target fuzzers >"$build/fuzz-long-build.log" 2>&1; then
  echo "building the fuzz targets in $build failed; see $build/fuzz-long-build.log" >&2
  exit 2
fi

failed=0
printf '%-14s %-8s %12s %8s %8s %8s  %s\n' target result executions exec/s cov ft "corpus (files)"
for t in "${targets[@]}"; do
  work=$build/fuzz-long/$t
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -n "$seeds/$t"/* "$work/corpus/" 2>/dev/null
  "$build/tests/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1
  rc=$?

  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -n 1)
  status=$(grep -E '^#[0-9]+.*cov: ' "$work/log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status")
  files=$(find "$work/corpus" -type f | wc -l)
  if [ $rc -eq 0 ]; then
    result=ok
  else
    result=CRASHED
    failed=1
  fi
  printf '%-14s %-8s %12s %8s %8s %8s  %s\n' "$t" "$result" "${executions:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$files"
  if [ $rc -ne 0 ]; then
    grep -E '^(==[0-9]+==ERROR|SUMMARY|[a-z_]+_fuzz: |artifact_prefix|Test unit written)' "$work/log" | sed 's/^/    /'
  fi
done
exit $failed
