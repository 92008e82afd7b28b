#!/usr/bin/env bash
# Builds Korvan, lays out an installation under ./out/workspace/Korvan (the
# workspace root is ./out/workspace) and starts the main program from it.
set -euo pipefail
cd "$(dirname "$0")/.."
"./scripts/build.sh"
build="${KORVAN_BUILD_DIR:-build}"
install_dir="$PWD/out/workspace/Korvan"
cmake --install "$build" --prefix "$install_dir"

# The web engine refuses to start its sandbox as root; only then is it off.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting Korvan under xvfb-run."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$install_dir/Korvan"
fi
exec "$install_dir/Korvan"
