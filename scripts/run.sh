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
# Unless it runs already: then the command changes nothing (no build, no
# layout, no server), says so, brings the running window forward and ends
# with status 0. Ports of the demo that something else holds are named, and
# the command ends with status 1, again changing nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=1
case "${1:-}" in
  "") ;;
  --no-demo) demo=0 ;;
  *) echo "usage: $0 [--no-demo]" >&2; exit 2 ;;
esac

build="${KORVAN_BUILD_DIR:-build}"
# shellcheck source=scripts/processes.sh
. ./scripts/processes.sh
if [ "$demo" = 1 ]; then
  # As demo.sh is given it, and with links resolved as /proc shows paths.
  demo_given="${KORVAN_DEMO_DIR:-$PWD/out/demo}"
  [[ "$demo_given" == /* ]] || demo_given="$PWD/$demo_given"
  demo_dir="$(realpath -m -- "$demo_given")"
  install_dir="$demo_dir/workspace/Korvan"
else
  install_dir="$(realpath -m -- out/workspace/Korvan)"
fi

# A Korvan already running from the installation (after a start whose window
# was closed into the tray, the first command's terminal stays busy) is left
# alone: laying the programs out again would replace its executable under
# it, and a second stand-in would write a new authority over the one it
# trusts. Brought forward instead, as a second start of it does.
bring_forward() {
  local pid="$1" variable environment=(env -u XDG_RUNTIME_DIR -u TMPDIR QT_QPA_PLATFORM=offscreen)
  [ -x "$install_dir/Korvan" ] || return 1
  # The second start finds the first by its runtime and temporary folders,
  # so it takes the first one's; it only hands over a message, for which it
  # needs no display (the first may run under xvfb-run).
  while IFS= read -r -d '' variable; do
    case "$variable" in
      XDG_RUNTIME_DIR=* | TMPDIR=*) environment+=("$variable") ;;
    esac
  done <"/proc/$pid/environ"
  timeout 60 "${environment[@]}" "$install_dir/Korvan" >/dev/null 2>&1
} 2>/dev/null

mapfile -t running < <(program_pids "$install_dir/Korvan")
if [ "${#running[@]}" -gt 0 ]; then
  echo "run: Korvan is already running from $install_dir (pid ${running[*]})."
  if bring_forward "${running[0]}"; then
    echo "run: its window was asked to come forward; its tray icon shows it too."
  else
    echo "run: its window could not be asked to come forward; its tray icon shows it."
  fi
  echo "run: nothing was built or laid out again. To start afresh, quit it (its tray menu or 设置 → 退出) and run this again."
  exit 0
fi
mapfile -t running < <(program_pids "$install_dir/Update")
if [ "${#running[@]}" -gt 0 ]; then
  echo "run: Korvan's update is being installed in $install_dir (Update, pid ${running[*]}); Korvan starts again by itself."
  echo "run: nothing was built or laid out again."
  exit 0
fi

if [ "$demo" = 1 ]; then
  # The demo's servers, found by the folder they serve, run without Korvan
  # (demo.sh serve, or a run between its programs); anything else on the
  # ports would make the servers fail once everything had been laid out.
  ours=()
  taken=()
  for port in "${KORVAN_DEMO_PORT:-38443}" "${KORVAN_DEMO_GIT_PORT:-38418}"; do
    while IFS= read -r holder; do
      if [[ "$holder" != user\ * ]] &&
        { process_mentions "$holder" "$demo_given/" || process_mentions "$holder" "$demo_dir/"; }; then
        ours+=("port $port, $(describe_holder "$holder")")
      else
        taken+=("port $port, $(describe_holder "$holder")")
      fi
    done < <(port_holders "$port")
  done
  if [ "${#taken[@]}" -gt 0 ]; then
    echo "run: the demo's ports are taken; nothing was built or laid out:" >&2
    printf '  %s\n' "${taken[@]}" >&2
    echo "run: stop what holds them, or choose other ports (KORVAN_DEMO_PORT, KORVAN_DEMO_GIT_PORT)." >&2
    exit 1
  fi
  if [ "${#ours[@]}" -gt 0 ]; then
    echo "run: the demo's servers already run from $demo_dir, without Korvan:"
    printf '  %s\n' "${ours[@]}"
    echo "run: nothing was built or laid out again. To start afresh, stop them (Ctrl+C where they run) and run this again."
    exit 0
  fi
fi

if [ "$demo" = 1 ]; then
  "./scripts/build.sh" korvan_run_demo
else
  "./scripts/build.sh" korvan_installation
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
export KORVAN_DEMO_DIR="$demo_given"
"./scripts/demo.sh" setup
"./scripts/demo.sh" serve -- "${program[@]}"
