#!/usr/bin/env bash
# Builds Korvan and runs every test. Needs no display: widget tests run on the
# offscreen platform, web-engine tests under xvfb-run.
#
# KORVAN_BUILD_JOBS sets how many build steps run at once, KORVAN_TEST_JOBS
# how many tests (each default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
"./scripts/build.sh"
build="${KORVAN_BUILD_DIR:-build}"
ctest --test-dir "$build" --output-on-failure --parallel "${KORVAN_TEST_JOBS:-$(nproc)}"
