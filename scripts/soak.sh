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
#
# Environment: KORVAN_SOAK_DIR (default out/soak), KORVAN_DEMO_RATE (git
# daemon's sending rate, default 8m), KORVAN_BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-2}"
build="${KORVAN_BUILD_DIR:-build}"
soak_dir="${KORVAN_SOAK_DIR:-$PWD/out/soak}"
probe="$build/bench/soak/korvan_soak_probe"

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

cmake --build "$build" -j3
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
  ./scripts/demo.sh serve -- xvfb-run -a -s "-screen 0 1280x1024x24" "$probe" "$install_dir" \
    >"$soak_dir/run-$run.out" 2>"$log"
  sed "s/^/run $run: /" "$soak_dir/run-$run.out"
done
