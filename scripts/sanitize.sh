#!/usr/bin/env bash
# Builds Korvan with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize (or $KORVAN_SANITIZE_BUILD_DIR) and runs the whole test
# suite there: any bad memory access, leak or undefined behaviour in the
# programs, tools or tests fails the test that met it. The tests that cannot
# run under the sanitizers are named, with the reason, in
# cmake/SanitizerSkips.cmake; ctest lists them as not run.
#
#   scripts/sanitize.sh [CMAKE OPTION...]
#
# KORVAN_BUILD_JOBS sets how many build steps run at once, KORVAN_TEST_JOBS
# how many tests; KORVAN_SANITIZE_JOBS=N sets both where they are not set
# (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
"./scripts/deps.sh"
build="${KORVAN_SANITIZE_BUILD_DIR:-build-sanitize}"
jobs="${KORVAN_SANITIZE_JOBS:-$(nproc)}"
build_jobs="${KORVAN_BUILD_JOBS:-$jobs}"
test_jobs="${KORVAN_TEST_JOBS:-$jobs}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAN_ASAN=ON \
  -DKORVAN_BUILD_BENCHMARKS=OFF "$@"
cmake --build "$build" --parallel "$build_jobs"
ctest --test-dir "$build" --output-on-failure --parallel "$test_jobs"
