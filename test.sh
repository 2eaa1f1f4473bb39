#!/usr/bin/env bash
# Builds KOZ and runs every test: once in the optimized build that koz.sh
# starts, once under AddressSanitizer and UndefinedBehaviorSanitizer.  Needs no terminal: the
# end-to-end tests make their own with tmux.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/check-deps.sh" --tests
jobs=$(nproc)

run_config() {  # run_config <name> <cmake options...>
    local name=$1; shift
    local dir="$here/build/$name"
    echo "== $name build"
    cmake -S "$here" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    echo "== $name tests"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

run_config release -DCMAKE_BUILD_TYPE=Release
run_config sanitize -DCMAKE_BUILD_TYPE=Debug -DKOZ_SANITIZE=ON
echo "All tests passed in both builds."
