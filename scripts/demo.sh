#!/usr/bin/env bash
# The local demo: a catalogue of boards with product pages and downloadable
# projects, a forum user, sign-in pages and an update offer, all served on
# this machine's loopback interface. Needs a build (./scripts/build.sh).
#
#   demo.sh setup                builds the demo, or brings it up to date
#   demo.sh serve [-- COMMAND]   starts the stand-in server (web site, forum,
#                                update server) and git daemon (the projects);
#                                with COMMAND, runs it and stops both when it
#                                ends, else serves until interrupted
#
# Environment:
#   KORVAN_DEMO_DIR       the demo's folder (default: out/demo)
#   KORVAN_DEMO_PORT      the stand-in's port (default: 38443)
#   KORVAN_DEMO_GIT_PORT  git daemon's port (default: 38418)
#   KORVAN_DEMO_SMALL=1   small payloads instead of megabytes (tests)
#   KORVAN_DEMO_RATE      git daemon's sending rate in bytes a second, as pv
#                         reads it (default: 2m), so downloads take seconds
#                         as over a real link and their progress and speed
#                         can be followed
#   KORVAN_BUILD_DIR      the build (default: build)
# The catalogue's links and deploy.ini carry the ports; setup rewrites them
# when a port changes.
set -euo pipefail

# git daemon runs this for every pack it sends (uploadpack.packObjectsHook):
#   demo.sh throttle git pack-objects ...
if [ "${1:-}" = throttle ]; then
  shift
  "$@" | pv -q -L "${KORVAN_DEMO_RATE:-2m}"
  exit
fi

repo_root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORVAN_BUILD_DIR:-$repo_root/build}"
demo_dir="${KORVAN_DEMO_DIR:-$repo_root/out/demo}"
port="${KORVAN_DEMO_PORT:-38443}"
git_port="${KORVAN_DEMO_GIT_PORT:-38418}"

die() { echo "demo: $*" >&2; exit 1; }
# shellcheck source=scripts/processes.sh
. "$repo_root/scripts/processes.sh"

tools="$build/demo-tools.sh"
[ -f "$tools" ] || die "no build in $build (run ./scripts/build.sh)"
# shellcheck source=/dev/null
. "$tools"

setup() {
  local small=()
  [ "${KORVAN_DEMO_SMALL:-0}" = 1 ] && small=(--small)
  local programs=() program
  for program in "${KORVAN_DEMO_PACKAGE_PROGRAMS[@]}"; do
    programs+=(--program "$program")
  done
  "$KORVAN_DEMO_SETUP" --dir "$demo_dir" --port "$port" --git-port "$git_port" \
    --signer "$KORVAN_SIGNPACKAGE" "${programs[@]}" "${small[@]}"
}

# Background jobs get their own process groups, so a whole job can be ended.
set -m
standin_pid=""
daemon_pid=""
command_pid=""

stop_all() {
  local pid
  for pid in "$command_pid" "$daemon_pid" "$standin_pid"; do
    [ -n "$pid" ] || continue
    kill -TERM -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  command_pid="" daemon_pid="" standin_pid=""
}

# Before anything is started or removed: a stand-in that finds its port
# taken has already written its authority over the one a running demo's
# program trusts.
check_ports() {
  local each holder taken=0
  for each in "$port" "$git_port"; do
    while IFS= read -r holder; do
      echo "demo: port $each is taken by $(describe_holder "$holder")" >&2
      taken=1
    done < <(port_holders "$each")
  done
  [ "$taken" = 0 ] || die "nothing was started (another demo runs? KORVAN_DEMO_PORT and KORVAN_DEMO_GIT_PORT choose other ports)"
}

start_servers() {
  local server="$demo_dir/server" arguments=()
  [ -f "$server/standin-arguments" ] || die "no demo in $demo_dir (run demo.sh setup)"
  check_ports
  # Users, site, WeChat confirmation and the update offer, as setup made them.
  mapfile -d '' arguments < "$server/standin-arguments"
  rm -f "$server/ca.pem" "$server/standin.out"
  "$KORVAN_STANDIN" --dir "$server" --port "$port" --write-ca "$server/ca.pem" "${arguments[@]}" \
    >"$server/standin.out" &
  standin_pid=$!
  # Its first line comes once it listens (after writing the authority).
  until grep -q '^listening ' "$server/standin.out" 2>/dev/null; do
    kill -0 "$standin_pid" 2>/dev/null || die "the stand-in server did not start (port $port taken?)"
    sleep 0.1
  done

  command -v pv >/dev/null || die "pv is missing (run ./scripts/deps.sh)"
  # The hook is run by a shell, which expands the variable: no quoting of
  # the script's path inside git's configuration.
  KORVAN_DEMO_SCRIPT="$repo_root/scripts/demo.sh" \
  GIT_CONFIG_PARAMETERS="'uploadpack.packobjectshook'='\"\$KORVAN_DEMO_SCRIPT\" throttle'" \
  "$(git --exec-path)/git-daemon" --reuseaddr --listen=127.0.0.1 --port="$git_port" \
    --base-path="$demo_dir/remote" --export-all --informative-errors "$demo_dir/remote" &
  daemon_pid=$!
  until git ls-remote "git://127.0.0.1:$git_port/zqd_resource_manifest" >/dev/null 2>&1; do
    kill -0 "$daemon_pid" 2>/dev/null || die "git daemon did not start (port $git_port taken?)"
    sleep 0.1
  done
  echo "demo: serving on 127.0.0.1:$port (stand-in, pid $standin_pid) and 127.0.0.1:$git_port (git daemon, pid $daemon_pid)"
}

serve() {
  trap stop_all EXIT
  trap 'stop_all; trap - INT; kill -INT $$' INT
  trap 'stop_all; exit 143' TERM
  start_servers
  if [ $# -eq 0 ]; then
    echo "demo: press Ctrl+C to stop"
    wait "$standin_pid"
    return
  fi
  "$@" &
  command_pid=$!
  local status=0
  wait "$command_pid" || status=$?
  command_pid=""
  return "$status"
}

case "${1:-}" in
  setup) setup ;;
  serve)
    shift
    [ "${1:-}" = "--" ] && shift
    serve "$@" ;;
  *) echo "usage: $0 setup | serve [-- COMMAND...]" >&2; exit 2 ;;
esac
