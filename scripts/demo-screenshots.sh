#!/usr/bin/env bash
# Makes the demo's pictures (docs/demo-*.png, shown in the README): sets up a
# fresh demo, runs it under Xvfb and uses it as a user would, with xdotool:
# opens a product page before signing in, signs in, downloads three groups,
# searches, checks for the update through to the restart, and checks again
# in the new version. Before each picture it waits for what the program and the servers
# write (the program's log, the server's request log, the checkouts), then
# gives the window a moment to paint.
# Needs a build (./scripts/build.sh).
#
#   demo-screenshots.sh [OUTPUT_DIR]      (default: docs)
set -euo pipefail
cd "$(dirname "$0")/.."

# The main window opens at 1024x600 in the screen's top left corner, and the
# other windows at fixed places over it: the clicks below are points of that
# layout.
drive() {
  local install="$1" out="$2" log="$3"
  local workspace="$install/.."
  local requests="$KORVAN_DEMO_DIR/server/requests.log"
  local window=1024x600+0+0

  ./scripts/session.sh "$install" 2>"$log" &
  local session=$!
  trap 'kill -TERM "$session" 2>/dev/null; wait "$session" || true' EXIT

  wait_for 180 "the catalogue" grep -q "catalogue loaded" "$log"
  settle 3

  # A Linux board's details page, as a new user sees it: before any sign-in.
  click 55 141; settle 1
  click 100 165; settle 1
  click 308 73
  wait_for 60 "the product page" grep -q "^GET /products/mp157.html" "$requests"
  settle 3
  shot "$out/demo-product.png" "$window"

  # Sign in as the demo user.
  click 668 17; settle 1
  click 527 213; xdotool type demo
  click 527 246; xdotool type demo123
  shot "$out/demo-signin.png" "$window"
  click 502 307
  wait_for 60 "the sign-in" grep -q "^POST /member.php" "$requests"
  settle 3

  # Its documents, system image and examples: the image takes a few seconds.
  click 457 73; settle 1
  click 231 190; settle 1
  click 213 190; settle 1
  click 231 289; settle 1
  click 213 289; settle 1
  click 530 101
  wait_for 120 "the first download" test -d "$workspace/MP157/docs"
  settle 3.5
  shot "$out/demo-download.png" 757x562+0+0
  wait_for 180 "the last download" test -d "$workspace/MP157/qt-demo"
  settle 2
  click 739 17; settle 1

  # A search over every project.
  click 900 47; xdotool type lora; xdotool key Return
  settle 3
  shot "$out/demo-search.png" "$window"

  # 检查更新 in the settings menu, then 更新: the updater starts Korvan again.
  click 775 17; settle 1
  click 784 191
  wait_for 60 "the version check" grep -q "^GET /cv/Korvan" "$requests"
  settle 2
  shot "$out/demo-update.png" "$window"
  click 411 356
  wait_for 60 "the package download" grep -q "^GET /up/Korvan" "$requests"
  wait_for 180 "the restart" loaded_twice "$log"
  # The remembered user is signed in again (AutoLogin).
  wait_for 60 "the automatic sign-in" signed_in_twice "$requests"
  settle 3

  # The restarted program is the offered version: a second check finds
  # nothing newer.
  click 775 17; settle 1
  click 784 191
  wait_for 60 "the second version check" checked_twice "$requests"
  settle 2
  shot "$out/demo-uptodate.png" "$window"
  click 590 356

  kill -TERM "$session"
  wait "$session" || true
  trap - EXIT
}

wait_for() {
  local seconds="$1" what="$2"
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "demo-screenshots: no $what after ${seconds}s" >&2; exit 1; }
    sleep 0.2
  done
}

# The restarted program writes to the same log as the first.
loaded_twice() { [ "$(grep -c "catalogue loaded" "$1")" -ge 2 ]; }
signed_in_twice() { [ "$(grep -c "^POST /member.php" "$1")" -ge 2 ]; }
checked_twice() { [ "$(grep -c "^GET /cv/Korvan" "$1")" -ge 2 ]; }

# Time for the window to paint what has changed; nothing to wait on there.
settle() { sleep "$1"; }

click() { xdotool mousemove "$1" "$2" click 1; }

shot() {
  import -window root -crop "$2" +repage "$1"
  echo "wrote $1"
}

if [ "${1:-}" = drive ]; then
  shift
  drive "$@"
  exit
fi

out="$(mkdir -p "${1:-docs}" && cd "${1:-docs}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Its own ports and folder: a demo the user runs is left alone.
export KORVAN_DEMO_DIR="$work/demo" KORVAN_DEMO_PORT=38453 KORVAN_DEMO_GIT_PORT=38428
build="${KORVAN_BUILD_DIR:-build}"
install="$KORVAN_DEMO_DIR/workspace/Korvan"
./scripts/demo.sh setup
cmake --install "$build" --prefix "$install" >/dev/null

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The web engine refuses to start its sandbox as root; only then is it off.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
xvfb-run -a -s "-screen 0 1280x800x24" \
  ./scripts/demo.sh serve -- "$0" drive "$install" "$out" "$work/korvan.log"
