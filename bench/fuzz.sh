#!/usr/bin/env bash
# Runs the fuzz targets with libFuzzer: bench/fuzz.sh [seconds-per-target] [targets...]
#
# Builds build/fuzz with clang and KOZ_FUZZ=ON, then runs each target (all of
# fuzz/*_fuzz.cpp when none are named) for the given time (60 s by default) on
# a scratch copy of its corpus, so the repository's corpus never grows by
# itself; at most 4 targets at once, on cores 8 to 15 (KOZ_FUZZ_CORES to
# choose others), away from the benchmarks on cores 0 to 7.  Prints per target the executions, executions
# per second, coverage and findings (crash, leak, timeout and out-of-memory
# inputs, kept in the scratch directory).  Exit code 1 when anything was found.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
parallel=4
cores=${KOZ_FUZZ_CORES:-8-15}

for tool in clang clang++ cmake taskset; do
    command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool is missing (apt-get install clang cmake util-linux)" >&2; exit 2; }
done

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$here"/fuzz/*_fuzz.cpp; do
        name=$(basename "$source" .cpp)
        targets+=("${name%_fuzz}")
    done
fi

build="$here/build/fuzz"
echo "== building ${targets[*]} in $build"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOZ_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

# Longer inputs where a target needs room: the viewer's files span blocks.
options_of() {
    case $1 in
        viewer) echo "-max_len=16384" ;;
        # An input is a disk image: the FAT and the first clusters of a small volume.
        fat_image) echo "-max_len=65536" ;;
        # The usage screen goes to standard error on every run.
        command_line) echo "-close_fd_mask=2" ;;
        *) echo "" ;;
    esac
}

work=$(mktemp -d /tmp/koz-fuzz-run-XXXXXX)
echo "== running each for ${seconds} s, $parallel at once on cores $cores; scratch in $work"
run_target() {  # run_target <what>
    local what=$1 dir="$work/$1"
    mkdir -p "$dir/corpus"
    cp -r "$here/fuzz/corpus/$what/." "$dir/corpus/" 2>/dev/null || true
    # shellcheck disable=SC2046
    (cd "$dir" && taskset -c "$cores" "$build/fuzz/fuzz_$what" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/" $(options_of "$what") corpus \
        >"$dir/log" 2>&1) || true
}

running=0
for what in "${targets[@]}"; do
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_target "$what" &
    running=$((running + 1))
done
wait

stat_of() {  # stat_of <log> <name>
    sed -n "s/^stat::$2: *//p" "$1" | tail -1
}

found=0
printf '\n%-14s %14s %10s %8s %8s  %s\n' target executions exec/s cov ft findings
for what in "${targets[@]}"; do
    dir="$work/$what"
    log="$dir/log"
    execs=$(stat_of "$log" number_of_executed_units)
    rate=$(stat_of "$log" average_exec_per_sec)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    findings=$(cd "$dir" && ls -1 crash-* leak-* timeout-* oom-* 2>/dev/null | tr '\n' ' ' || true)
    if [ -n "$findings" ] || [ -z "$execs" ]; then
        found=1
        [ -z "$findings" ] && findings="(no statistics: see $log)"
    fi
    printf '%-14s %14s %10s %8s %8s  %s\n' "$what" "${execs:--}" "${rate:--}" "${cov:--}" "${ft:--}" "${findings:-none}"
done
echo
if [ "$found" -ne 0 ]; then
    echo "Findings are in $work (inputs and logs)."
    exit 1
fi
echo "Nothing found.  Logs in $work."
