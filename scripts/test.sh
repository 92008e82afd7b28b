#!/usr/bin/env bash
# Builds Korvan and runs every test. Needs no display: widget tests run on the
# offscreen platform, web-engine tests under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
"./scripts/build.sh"
build="${KORVAN_BUILD_DIR:-build}"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
