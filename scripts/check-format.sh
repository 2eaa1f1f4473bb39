#!/usr/bin/env bash
# Fails when clang-format (.clang-format at the top of the tree) would
# change a C++ file the project tracks; says so and passes where
# clang-format is not installed.  With --fix it formats them in place.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
if ! command -v clang-format >/dev/null; then
    echo "clang-format is not installed: the format is not checked" >&2
    exit 0
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench fuzz scripts cmake -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! clang-format --dry-run -Werror "${files[@]}" 2>"$log"; then
    head -40 "$log" >&2
    echo "Some files are not as .clang-format has them: scripts/check-format.sh --fix formats them." >&2
    exit 1
fi
