#!/usr/bin/env bash
# Builds koz for speed and times it against other duplicate finders.
#   bench/run.sh [--cores 0-7] [--files 50000 200000] [--rounds 5]
#                [--shapes flat deep large wide usr tiny links]
#                [--same-size 10000] [--scale 1000000] [--tags 50000] [--few-descriptors 50000]
#                [--reference-koz BINARY] [--no-screen] [--no-cold]
# Run as root, it installs fdupes, jdupes, rdfind and rmlint from Debian when they
# are missing, and drops the page cache for the cold runs.  Everything runs
# on the cores given (taskset), all the usable ones by default.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/check-deps.sh"
command -v python3 >/dev/null || { echo "bench needs python3 (Debian package python3)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench needs GNU time (Debian package time)" >&2; exit 1; }
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    for tool in fdupes jdupes rdfind rmlint; do
        command -v "$tool" >/dev/null || apt-get install -y -qq "$tool" >/dev/null 2>&1 || true
    done
fi
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build/release" --target koz tag_bench -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null
tag_bench=(--tag-bench "$here/build/release/bench/tag_bench")
cores=""
if [ "${1:-}" = "--cores" ]; then
    cores=$2
    shift 2
fi
if [ -n "$cores" ]; then
    exec taskset -c "$cores" python3 "$here/bench/bench.py" --koz "$here/build/release/koz" "${tag_bench[@]}" "$@"
fi
exec python3 "$here/bench/bench.py" --koz "$here/build/release/koz" "${tag_bench[@]}" "$@"
