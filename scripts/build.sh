#!/usr/bin/env bash
# Configures and builds Korvan in ./build (or $KORVAN_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
"./scripts/deps.sh"
build="${KORVAN_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --parallel "$(nproc)"
