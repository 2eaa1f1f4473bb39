#!/usr/bin/env bash
# Checks that the tools and libraries KOZ builds and tests with are here.
# Run as root, it installs the missing Debian packages; otherwise it names
# them and stops.  With --tests it also installs, when it can, the tools
# that some tests compare against (those tests skip without them).
set -euo pipefail
for_tests=${1:-}

missing=()
need() {  # need <package> <test command...>
    local package=$1; shift
    "$@" >/dev/null 2>&1 || missing+=("$package")
}
has_header() { [ -e "/usr/include/$1" ]; }

need cmake            command -v cmake
need g++              command -v g++
need make             command -v make
need pkg-config       command -v pkg-config
need libncurses-dev   pkg-config --exists ncursesw
need libgtest-dev     has_header gtest/gtest.h
need tmux             command -v tmux

# Only some tests use these; they skip themselves where a tool is missing.
optional=()
want() {  # want <package> <test command...>
    local package=$1; shift
    "$@" >/dev/null 2>&1 || optional+=("$package")
}
if [ "$for_tests" = "--tests" ]; then
    want fdupes       command -v fdupes
    want mtools       command -v mshortname
    want dosfstools   command -v mkfs.vfat
    want groff-base   command -v groff
    want jq           command -v jq
    want lintian      command -v lintian   # the Debian package's check
    want ninja-build  command -v ninja   # builds faster than make
    want clang        command -v clang++ # the sanitizer build's compiler
    want clang-format command -v clang-format  # the format test.sh checks
fi

can_install() { [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; }

if [ ${#missing[@]} -eq 0 ] && { [ ${#optional[@]} -eq 0 ] || ! can_install; }; then
    exit 0
fi

if can_install; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    if [ ${#optional[@]} -gt 0 ]; then
        echo "Installing packages some tests use: ${optional[*]}" >&2
        apt-get install -y -qq "${optional[@]}" >&2 || echo "(not installed: those tests will skip)" >&2
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing missing packages: ${missing[*]}" >&2
        apt-get install -y -qq "${missing[@]}" >&2
    fi
    exit 0
fi

echo "KOZ needs these Debian packages, which are missing: ${missing[*]}" >&2
echo "Install them with: sudo apt-get install ${missing[*]}" >&2
exit 1
