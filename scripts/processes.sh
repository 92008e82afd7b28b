# shellcheck shell=bash
# Sourced by run.sh, demo.sh and session.sh, not a command of its own: which
# processes run a program of an installation, and which hold a port. Read
# from /proc, where only this user's processes show their executables and
# open files (all of them to root).

# The pids, one a line, of the processes whose executable is one of the
# PROGRAMs (absolute paths, links resolved). A process counts also when its
# file was replaced or deleted while it ran (the kernel then shows
# "PROGRAM (deleted)"), as a new layout over a running program leaves it.
# Exact comparisons, one find for every process: the machine may run
# thousands, and a path may hold characters a pattern would take.
program_pids() {
  local process target program
  while IFS=$'\t' read -r process target; do
    for program in "$@"; do
      if [ "$target" = "$program" ] || [ "$target" = "$program (deleted)" ]; then
        echo "${process#/proc/}"
        break
      fi
    done
  done < <(find /proc -mindepth 2 -maxdepth 2 -name exe -printf '%h\t%l\n' 2>/dev/null)
}

# The sockets listening on TCP port PORT (any address, IPv4 or IPv6), one
# line each: the socket's inode and the owner's uid.
port_listeners() {
  local hex
  printf -v hex '%04X' "$1"
  awk -v port="$hex" 'FNR > 1 && $4 == "0A" { n = split($2, a, ":"); if (a[n] == port) print $10, $8 }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# What holds TCP port PORT listening, one line each: the pid of a process
# that has the socket open, or "user NAME" for a socket whose process this
# user may not see. Nothing when the port is free.
port_holders() {
  local inode uid pids
  while read -r inode uid; do
    pids="$(find /proc -mindepth 3 -maxdepth 3 -path '/proc/[0-9]*/fd/*' -lname "socket:\\[$inode\\]" \
              -printf '%h\n' 2>/dev/null | cut -d/ -f3 | sort -un || true)"
    if [ -n "$pids" ]; then
      echo "$pids"
    else
      echo "user $(id -nu "$uid" 2>/dev/null || echo "$uid")"
    fi
  done < <(port_listeners "$1")
}

# Whether the command line of process PID holds TEXT.
process_mentions() {
  local argument
  while IFS= read -r -d '' argument; do
    [[ "$argument" == *"$2"* ]] && return 0
  done <"/proc/$1/cmdline"
  return 1
} 2>/dev/null

# A holder of port_holders as the user reads it: the pid and its command
# line (at most 200 characters), or the user.
describe_holder() {
  local command
  case "$1" in
    user\ *) echo "a process of $1"; return ;;
  esac
  command="$(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null)" || true
  command="${command% }"
  [ "${#command}" -gt 200 ] && command="${command:0:197}..."
  echo "pid $1: ${command:-(ended)}"
}
