#!/usr/bin/env bash
# Configures Korvan in ./build (or $KORVAN_BUILD_DIR) and builds it.
#
#   build.sh [-DOPTION=VALUE...] [TARGET...]
#
# Without a TARGET everything is built, tests and benchmarks included; with
# TARGETs only they and what they need. Options starting with "-" go to the
# configuration. KORVAN_BUILD_JOBS sets how many steps run at once (default:
# every core).
set -euo pipefail
cd "$(dirname "$0")/.."
"./scripts/deps.sh"
build="${KORVAN_BUILD_DIR:-build}"
options=()
targets=()
for argument in "$@"; do
  case "$argument" in
    -*) options+=("$argument") ;;
    *) targets+=(--target "$argument") ;;
  esac
done
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$build" --parallel "${KORVAN_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
