#!/usr/bin/env bash
# The download soak (bench/soak/soakprobe.cpp) on a local demo of its own:
# every group of every demo board queued twice, "全部取消" once half of the
# tasks have ended, everything queued again; the program's memory before and
# after and the delay of input throughout are printed for each run. Each run
# starts from a fresh installation and workspace (the demo's servers and
# repositories are kept), on free loopback ports, so other demos on this
# machine are not disturbed.
#
#   soak.sh [RUNS]      (default 2)
#   soak.sh --short     the test run's soak (ctest "soak_short"): one run of
#                       the first groups that hold a few projects, on small
#                       payloads at full speed, within two minutes. Builds
#                       nothing (it runs after the build) and fails when the
#                       probe does: a task failed, none ran, or time ran out.
#
# Environment: KORVAN_SOAK_DIR (default out/soak; with --short a temporary
# folder, removed afterwards), KORVAN_DEMO_RATE (git daemon's sending rate,
# default 8m), KORVAN_BUILD_DIR (default build), KORVAN_SOAK_LIMIT (the
# short run's seconds, default 120).
set -euo pipefail
cd "$(dirname "$0")/.."
short=0
if [ "${1:-}" = --short ]; then
  short=1
  runs=1
else
  runs="${1:-2}"
fi
build="${KORVAN_BUILD_DIR:-build}"
probe="$build/bench/soak/korvan_soak_probe"
probe_options=()

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

if [ "$short" = 1 ]; then
  [ -x "$probe" ] || { echo "soak: no probe in $build (build first)" >&2; exit 1; }
  if [ -z "${KORVAN_SOAK_DIR:-}" ]; then
    KORVAN_SOAK_DIR="$(mktemp -d)"
    trap 'rm -rf "$KORVAN_SOAK_DIR"' EXIT
  fi
  export KORVAN_DEMO_SMALL=1
  export KORVAN_DEMO_RATE="${KORVAN_DEMO_RATE:-1g}"
  probe_options=(--projects 4 --limit "${KORVAN_SOAK_LIMIT:-120}")
else
  cmake --build "$build" -j3
fi
soak_dir="${KORVAN_SOAK_DIR:-$PWD/out/soak}"
mkdir -p "$soak_dir"
export KORVAN_BUILD_DIR="$build"
export KORVAN_DEMO_DIR="$soak_dir"
export KORVAN_DEMO_RATE="${KORVAN_DEMO_RATE:-8m}"
# The web engine refuses to start its sandbox as root; only then is it off.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

install_dir="$soak_dir/workspace/Korvan"
for run in $(seq 1 "$runs"); do
  KORVAN_DEMO_PORT="$(free_port)"
  KORVAN_DEMO_GIT_PORT="$(free_port)"
  export KORVAN_DEMO_PORT KORVAN_DEMO_GIT_PORT
  rm -rf "$soak_dir/workspace"
  cmake --install "$build" --prefix "$install_dir" >/dev/null
  ./scripts/demo.sh setup >/dev/null
  log="$soak_dir/run-$run.log"
  echo "soak: run $run (ports $KORVAN_DEMO_PORT, $KORVAN_DEMO_GIT_PORT), log in $log"
  status=0
  ./scripts/demo.sh serve -- xvfb-run -a -s "-screen 0 1280x1024x24" "$probe" "$install_dir" "${probe_options[@]}" \
    >"$soak_dir/run-$run.out" 2>"$log" || status=$?
  sed "s/^/run $run: /" "$soak_dir/run-$run.out"
  if [ "$status" -ne 0 ]; then
    echo "soak: run $run failed ($status); the end of its log:" >&2
    tail -n 30 "$log" >&2
    exit "$status"
  fi
done
