#!/usr/bin/env bash
# A README.DOC of 100 MB of line feeds: ? reads its first 4 MB only, shows
# as many lines as the list counts with the note last, and the run's peak
# memory stays within a small multiple of that limit, under an address-space
# limit far below what reading the whole file would take; the edits made
# before are kept.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh" "$@"

limit_kib=$((4 * 1024))     # the bytes read, as koredit bounds them
most_rss_kib=$((8 * limit_kib))
address_space_mib=512

make_game
head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' '\n' > "$GAME/README.DOC"

# koredit under a watcher that limits its address space and records its peak
# resident memory once it has ended.
cat > "$WORK/measure.py" <<'PY'
import resource, subprocess, sys
rss_file, space_mib = sys.argv[1], int(sys.argv[2])
def limited():
    resource.setrlimit(resource.RLIMIT_AS, (space_mib << 20, space_mib << 20))
rc = subprocess.call(sys.argv[3:], preexec_fn=limited)
with open(rss_file, 'w') as f:
    f.write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))
sys.exit(rc)
PY
"${TMUX_CMD[@]}" new-session -d -s e2e -x 80 -y 25 \
  "stty -g > '$WORK/stty.before'; TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 python3 '$WORK/measure.py' '$WORK/rss' $address_space_mib '$KOREDIT' '$GAME' 2> '$WORK/stderr'; echo \$? > '$WORK/status'; stty -g > '$WORK/stty.after'; sleep 30"
"${TMUX_CMD[@]}" set-option -t e2e -g escape-time 0 >/dev/null
wait_for "Enter Choice"

keys Enter
wait_for "Helicopter:[1] Apache"
keys Delete Escape  # slot 1 emptied before the viewing
wait_for "Enter Choice"
keys '?'
wait_for "↓"
keys End
wait_for "(README.DOC is longer; the rest is not shown)"
# Entries 0 to 32766, the note the last: on row 32766 % 24 + 1 of the last page.
screen_text | sed -n "$((32766 % 24 + 1))p" | grep -q "^(README.DOC is longer; the rest is not shown)" \
  || fail "the note is not the last entry"
keys Escape
wait_for "Enter Choice"
quit_and_save
expect_clean_end

checks slots --changed "$GAME/kor.exe" "$WORK/kor.orig" 1=0,0,0 || fail "the edit made before the viewing was lost"
rss=$(cat "$WORK/rss")
echo "peak memory with a 100 MB README.DOC viewed: $rss KiB (limit read: $limit_kib KiB, allowed: $most_rss_kib KiB)"
[ "$rss" -le "$most_rss_kib" ] || fail "peak memory $rss KiB is above $most_rss_kib KiB"
echo "README limits end-to-end: passed"
