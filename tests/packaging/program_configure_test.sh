#!/usr/bin/env bash
# The program's own build (the release preset's options, as packaged) must not need GoogleTest or Google Benchmark:
# configure it with both made unfindable.
# Usage: program_configure_test.sh SOURCE_DIR CMAKE
set -uo pipefail
source=$1
cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$cmake" -S "$source" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1; then
    cat "$work/configure.log" >&2
    echo "FAIL: the program cannot be configured without GoogleTest and Google Benchmark" >&2
    exit 1
fi
if grep -qE 'gtest|libbenchmark' "$work/build.ninja"; then
    echo "FAIL: the program's build builds tests" >&2
    exit 1
fi
echo "The program configures without GoogleTest and Google Benchmark."
