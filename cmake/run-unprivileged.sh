#!/bin/sh
# run-unprivileged.sh ENVROOT SKIPCODE PROGRAM [ARGUMENT...]
#
# Runs a test program as the user nobody, for tests whose point is a refused
# permission: root passes every permission check, so under root (as in CI)
# such a test proves nothing. HOME and XDG_RUNTIME_DIR come from the
# environment and must lie inside ENVROOT; they are made and handed to nobody
# here. Exits with SKIPCODE, saying why, when nobody cannot run the program
# (a folder on its way that others may not enter, no user nobody, no setpriv)
# and when not started as root: then the test's normal run is the
# unprivileged one already.
set -eu

envroot=$1
skip=$2
shift 2
program=$1
user=nobody

skipped() {
    echo "skipped: $*"
    exit "$skip"
}

if [ "$(id -u)" -ne 0 ]; then
    skipped "not running as root, so the normal run of this test is already unprivileged"
fi
command -v setpriv >/dev/null 2>&1 || skipped "setpriv (util-linux) is not installed"
id -u "$user" >/dev/null 2>&1 || skipped "there is no user $user"
group=$(id -gn "$user")

case "$HOME/" in "$envroot"/*) ;; *) echo "HOME ($HOME) is not inside $envroot" >&2; exit 1 ;; esac
case "$XDG_RUNTIME_DIR/" in "$envroot"/*) ;; *) echo "XDG_RUNTIME_DIR is not inside $envroot" >&2; exit 1 ;; esac

as_nobody() {
    setpriv --reuid="$user" --regid="$group" --init-groups "$@"
}

# Name the first folder nobody cannot enter, so the skip says what to fix.
if ! as_nobody test -x "$program"; then
    dir=$(dirname "$program")
    blocked=$program
    while [ "$dir" != / ]; do
        as_nobody test -x "$dir" || blocked=$dir
        dir=$(dirname "$dir")
    done
    skipped "$user cannot run $program (check the permissions of $blocked)"
fi

mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chown "$user:$group" "$HOME" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"
as_nobody test -w "$HOME" || skipped "$user cannot write $HOME (check the permissions of the folders above it)"

# A folder of nobody's own to work in: the test's build folder is root's.
cd "$HOME"
exec setpriv --reuid="$user" --regid="$group" --init-groups "$@"
