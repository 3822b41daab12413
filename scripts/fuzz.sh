#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (core library instrumented, address and
# undefined-behaviour sanitizers) and runs each for a while on its corpus.
#   scripts/fuzz.sh [seconds per harness, default 30] [harness ...]
# The corpus grows in build-fuzz/corpus/<harness> (kept between runs, seeded from fuzz/corpus);
# a finding is saved as build-fuzz/findings/<harness>-crash-... and ends the script with status 1.
# JOBS=n runs n harnesses at once (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-30}
shift || true
[ "$SECONDS_EACH" -gt 0 ] || exit 0
CXX_CLANG=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$CXX_CLANG" ]; then
    echo "fuzz.sh: clang++ is missing (Debian package clang)" >&2
    exit 1
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The compiler is named only when the folder is new: naming another spelling of it later would
# make CMake drop the cache, options included.
compiler=()
[ -f build-fuzz/CMakeCache.txt ] || compiler=(-DCMAKE_CXX_COMPILER="$CXX_CLANG")
cmake -S . -B build-fuzz -G Ninja "${compiler[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQRV_BUILD_FUZZ=ON -DQRV_BUILD_GUI=OFF -DQRV_BUILD_TESTS=OFF -DQRV_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz

# harness: seed folder, dictionary
declare -A SEEDS=([profile_reader]=profile [round_trip]=profile [import]=profile [reports]=profile
                  [merge]=merge
                  [settings_reader]=settings [date]=date [number]=number)
declare -A DICTS=([profile_reader]=profile.dict [round_trip]=profile.dict [import]=profile.dict
                  [reports]=profile.dict [merge]=profile.dict [date]=date.dict [number]=number.dict)
HARNESSES=("$@")
[ ${#HARNESSES[@]} -eq 0 ] && HARNESSES=(profile_reader settings_reader date number round_trip import reports merge)

mkdir -p build-fuzz/findings build-fuzz/logs
run_one() {
    local name=$1 corpus=build-fuzz/corpus/$1 dict=()
    mkdir -p "$corpus"
    [ -n "${DICTS[$name]:-}" ] && dict=(-dict="fuzz/${DICTS[$name]}")
    local seeds=("fuzz/corpus/${SEEDS[$name]}")
    # Files that once misbehaved are seeds as well.
    [ "${SEEDS[$name]}" = profile ] && seeds+=(tests/data/bad)
    build-fuzz/bin/qrv_fuzz_"$name" "$corpus" "${seeds[@]}" "${dict[@]}" \
        -max_total_time="$SECONDS_EACH" -max_len=8192 -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$name-" >"build-fuzz/logs/$name.log" 2>&1
}
summary() {
    local name=$1 status=$2 log=build-fuzz/logs/$1.log
    local runs cov
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || echo "cov: ?")
    if [ "$status" -eq 0 ]; then
        echo "fuzz $name: ${SECONDS_EACH} s, $runs runs, $cov, no finding"
    else
        echo "fuzz $name: FINDING (exit $status), $runs runs, $cov; see $log"
        grep -m5 -E 'FINDING|ERROR|SUMMARY|Test unit written' "$log" || true
    fi
}

JOBS=${JOBS:-2}
failed=0
pids=()
names=()
flush() {
    local i
    for i in "${!pids[@]}"; do
        local status=0
        wait "${pids[$i]}" || status=$?
        summary "${names[$i]}" "$status"
        [ "$status" -ne 0 ] && failed=1
    done
    pids=()
    names=()
}
for name in "${HARNESSES[@]}"; do
    run_one "$name" &
    pids+=($!)
    names+=("$name")
    [ ${#pids[@]} -ge "$JOBS" ] && flush
done
flush
exit $failed
