#!/usr/bin/env bash
# The large-profile ratios, measured side by side: each row's two commands run in turn, several
# times, and the medians are compared. Run after the README's build (./scripts/run.sh builds
# build/); RUNS=n sets the number of runs (default 9), BUILD=dir another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
BIN=$BUILD/bin
RUNS=${RUNS:-9}
for tool in quorvane-cli qrv-generate-profile qrv_bench_profile; do
    if [ ! -x "$BIN/$tool" ]; then
        echo "$BIN/$tool is missing: build first (./scripts/run.sh)" >&2
        exit 1
    fi
done
if [ ! -x /usr/bin/time ]; then
    echo "/usr/bin/time is missing: sudo apt-get install time" >&2
    exit 1
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PROFILE=$WORK/profile.qrv
"$BIN/qrv-generate-profile" 100000 "$PROFILE"
cat "$PROFILE" >/dev/null # into the page cache
SIZE=$(stat -c %s "$PROFILE")
LINES=$(wc -l <"$PROFILE")

# Wall-clock seconds of one run of a command (output to /dev/null).
elapsed() {
    local start end
    start=$EPOCHREALTIME
    "$@" >/dev/null
    end=$EPOCHREALTIME
    echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Runs two commands in turn RUNS times; prints the median seconds of each.
pair() {
    local a=$1 b=$2 i
    : >"$WORK/a"
    : >"$WORK/b"
    for ((i = 0; i < RUNS; i++)); do
        eval "elapsed $a" >>"$WORK/a"
        eval "elapsed $b" >>"$WORK/b"
    done
    echo "$(median <"$WORK/a") $(median <"$WORK/b")"
}

CLI="\"$BIN/quorvane-cli\""
P="\"$PROFILE\""
read -r show wc <<<"$(pair "$CLI show $P" "wc -l $P")"
read -r save cp <<<"$(pair "$CLI save $P -o \"$WORK/saved.qrv\"" "cp $P \"$WORK/copy.qrv\"")"
read -r json show2 <<<"$(pair "$CLI show $P --json" "$CLI show $P")"

: >"$WORK/rss"
for ((i = 0; i < RUNS; i++)); do
    /usr/bin/time -f %M -o "$WORK/m" "$BIN/quorvane-cli" save "$PROFILE" -o "$WORK/saved.qrv"
    cat "$WORK/m" >>"$WORK/rss"
done
rss_kb=$(median <"$WORK/rss")

# Google Benchmark's own repetitions: the median wall-clock times of save at 10,000 and 100,000 risks.
"$BIN/qrv_bench_profile" --benchmark_filter='BM_SaveProfile/(10000|100000)$' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$WORK/bench.csv"
bench10k=$(awk -F, '$1 ~ /BM_SaveProfile\/10000_median/ { print $3 }' "$WORK/bench.csv")
bench100k=$(awk -F, '$1 ~ /BM_SaveProfile\/100000_median/ { print $3 }' "$WORK/bench.csv")

echo "Profile: 100,000 risks, $((SIZE / 1000000)) MB, $LINES lines; $RUNS runs each, medians"
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-40s %11s %11s %8s %7s\n' "operation" "value" "against" "ratio" "limit"
row() { # name value against limit unit
    awk -v n="$1" -v a="$2" -v b="$3" -v l="$4" -v u="$5" 'BEGIN {
        r = a / b
        printf "%-40s %10.3f%s %10.3f%s %7.1fx %6sx  %s\n", n, a, u, b, u, r, l, (r <= l ? "ok" : "OVER")
    }' </dev/null
}
row "show / wc -l (s)" "$show" "$wc" 12 " "
row "save (full load + write) / cp (s)" "$save" "$cp" 20 " "
row "show --json / show (s)" "$json" "$show2" 3 " "
row "peak memory of save / file size (MB)" "$(awk -v k="$rss_kb" 'BEGIN { print k * 1024 / 1e6 }')" \
    "$(awk -v s="$SIZE" 'BEGIN { print s / 1e6 }')" 3 " "
row "bench save 100k / 10k (ms)" "$bench100k" "$bench10k" 12 " "
