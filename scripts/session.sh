#!/usr/bin/env bash
# Starts Korvan from an installation folder and returns when no program of
# that installation runs any more. An update ends Korvan and the updater
# starts it again, detached: the session follows the new process, so a
# demo's servers stay up across the restart. Ended by TERM or INT, it ends
# every such process first.
#
#   session.sh INSTALLATION
set -euo pipefail
# Links resolved, as /proc names executables.
install_dir="$(cd "${1:?usage: $0 INSTALLATION}" && pwd -P)"
# shellcheck source=scripts/processes.sh
. "$(dirname "$0")/processes.sh"

# Processes whose executable is the installation's Korvan or its updater.
installation_pids() {
  program_pids "$install_dir/Korvan" "$install_dir/Update"
}

end_all() {
  local pids
  pids="$(installation_pids)"
  [ -z "$pids" ] && return
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null || true
  local deadline=$((SECONDS + 10))
  while pids="$(installation_pids)" && [ -n "$pids" ]; do
    # One that ignores TERM for ten seconds is killed.
    if [ "$SECONDS" -ge "$deadline" ]; then
      # shellcheck disable=SC2086
      kill -KILL $pids 2>/dev/null || true
    fi
    sleep 0.2
  done
}
trap 'end_all; exit 143' TERM
trap 'end_all; exit 130' INT

"$install_dir/Korvan" &
wait $! || true
while [ -n "$(installation_pids)" ]; do sleep 0.5; done
