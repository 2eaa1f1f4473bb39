#!/usr/bin/env bash
# Builds KOZ and starts it on the current directory (drive C:).
# Arguments are passed on: ./koz.sh --drive D=/srv/data /m=alias
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/check-deps.sh"
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build/release" --target koz -j "$(nproc)" >/dev/null
exec "$here/build/release/koz" "$@"
