#!/usr/bin/env bash
# Checks that the tools and libraries KOZ builds and tests with are here.
# Run as root, it installs the missing Debian packages; otherwise it names
# them and stops.
set -euo pipefail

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

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing missing packages: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >&2
    exit 0
fi

echo "KOZ needs these Debian packages, which are missing: ${missing[*]}" >&2
echo "Install them with: sudo apt-get install ${missing[*]}" >&2
exit 1
