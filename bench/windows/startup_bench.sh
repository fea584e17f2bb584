#!/usr/bin/env bash
# koredit.exe's start-up under wine: the wall time of `koredit.exe --version`
# against a bare console program built the same way, the median of RUNS runs
# each after a warm-up, with one wineserver kept running for all of them so
# that the figures are the programs' and not wine's own start. A missed
# target is reported, not an error.
#
# Usage: startup_bench.sh KOREDIT_EXE BARE_EXE [RUNS]
set -euo pipefail
koredit=$1
bare=$2
runs=${3:-20}
target=1.5
export WINEDEBUG=-all
wine=$(command -v wine || command -v wine64)
wineserver -p600 </dev/null >/dev/null 2>&1 || true

median_ms() {
  local exe=$1 i start end
  "$wine" "$exe" --version >/dev/null
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$wine" "$exe" --version >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
  done | sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f %.1f %.1f\n", m / 1000, v[1] / 1000, v[NR] / 1000 }'
}

read -r kor kor_low kor_high < <(median_ms "$koredit")
read -r base base_low base_high < <(median_ms "$bare")
ratio=$(awk -v a="$kor" -v b="$base" 'BEGIN { printf "%.2f", a / b }')
verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "ok" : "MISS" }')
echo "start-up under wine, --version, median of $runs runs (min - max)"
printf '  %-26s %7.1f ms  (%.1f - %.1f)\n' "koredit.exe" "$kor" "$kor_low" "$kor_high"
printf '  %-26s %7.1f ms  (%.1f - %.1f)\n' "bare console program" "$base" "$base_low" "$base_high"
echo "  ratio $ratio (target at most $target): $verdict"
printf '  %-26s %7d bytes\n' "koredit.exe" "$(stat -c %s "$koredit")"
