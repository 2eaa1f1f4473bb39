#!/usr/bin/env bash
# Checks the format (.clang-format), then builds KOZ and runs every test:
# once in the optimized build that koz.sh starts (g++), once under
# AddressSanitizer and UndefinedBehaviorSanitizer (with clang++ where it is
# installed, so that two compilers see the code at no extra build).  Needs
# no terminal: the end-to-end tests make their own with tmux.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/check-deps.sh" --tests
"$here/scripts/check-format.sh"
jobs=$(nproc)

# Ninja, where it is installed, for a new build folder; one made before keeps its generator.
generator() {  # generator <build folder>
    if [ ! -e "$1/CMakeCache.txt" ] && command -v ninja >/dev/null; then echo "-GNinja"; fi
}

run_config() {  # run_config <name> <ctest options> <cmake options...>
    local name=$1 tests=$2; shift 2
    local dir="$here/build/$name"
    echo "== $name build"
    cmake -S "$here" -B "$dir" $(generator "$dir") "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    echo "== $name tests"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 $tests
}

# Under the sanitizers each unit test program runs whole, in one process;
# each test alone in its own process (label alone) runs in the optimized
# build, where a process costs a fraction.
run_config release "" -DCMAKE_BUILD_TYPE=Release
if command -v clang++ >/dev/null; then
    run_config sanitize-clang "-LE alone" -DCMAKE_BUILD_TYPE=Debug -DKOZ_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++
else
    run_config sanitize "-LE alone" -DCMAKE_BUILD_TYPE=Debug -DKOZ_SANITIZE=ON
fi
echo "All tests passed in both builds."
