#!/usr/bin/env bash
# Builds what it runs (the programs of an installation and, for the demo, its
# set-up and servers; no tests), lays out an installation and starts the main
# program.
#
#   run.sh            on the local demo (scripts/demo.sh): the installation
#                     out/demo/workspace/Korvan talks only to servers on this
#                     machine's loopback, which end with the program
#   run.sh --no-demo  the installation out/workspace/Korvan with the
#                     deployment values as built (for a real server)
#
# Every run lays the build's programs out again, so an installation that the
# demo's update brought to the next version starts at the build's own again.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=1
case "${1:-}" in
  "") ;;
  --no-demo) demo=0 ;;
  *) echo "usage: $0 [--no-demo]" >&2; exit 2 ;;
esac

build="${KORVAN_BUILD_DIR:-build}"
if [ "$demo" = 1 ]; then
  "./scripts/build.sh" korvan_run_demo
  install_dir="${KORVAN_DEMO_DIR:-$PWD/out/demo}/workspace/Korvan"
else
  "./scripts/build.sh" korvan_installation
  install_dir="$PWD/out/workspace/Korvan"
fi
# Copied whatever the installed files' times: an update leaves newer ones.
CMAKE_INSTALL_ALWAYS=1 cmake --install "$build" --prefix "$install_dir"

# The web engine refuses to start its sandbox as root; only then is it off.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
program=("./scripts/session.sh" "$install_dir")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting Korvan under xvfb-run."
  program=(xvfb-run -a -s "-screen 0 1280x1024x24" "${program[@]}")
fi

if [ "$demo" = 0 ]; then
  "${program[@]}"
  exit
fi
"./scripts/demo.sh" setup
"./scripts/demo.sh" serve -- "${program[@]}"
