#!/usr/bin/env bash
# Makes docs/mainwindow.png: the main program on the standard repository
# fixture, started as a user would on a fresh installation (the manifest is
# synced at start), under Xvfb. Waits until the catalogue is loaded, gives the
# product view a moment to list the first product's groups, grabs the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
"./scripts/build.sh" >/dev/null
build="${KORVAN_BUILD_DIR:-build}"
out="${1:-$PWD/docs/mainwindow.png}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
url="$("$build/tests/fixtures/korvan_make_repo_fixture" "$work/fixture")"
install="$work/fixture/workspace/Korvan"
cmake --install "$build" --prefix "$install" >/dev/null
cat > "$install/deploy.ini" <<INI
[Deployment]
ManifestUrl=$url
WebHost=www.astrel.example
ForumHost=bbs.astrel.example
ShopHost=astrel.tmall.example
INI
printf '[Setting]\nAutoLogin=false\nUpdateManifest=true\n' > "$install/config.ini"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The web engine refuses to start its sandbox as root; only then is it off.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

xvfb-run -a -s "-screen 0 1024x600x24" bash -c '
  "$1/Korvan" 2> "$2/korvan.log" &
  pid=$!
  for _ in $(seq 1 240); do
    grep -q "catalogue loaded" "$2/korvan.log" && break
    sleep 0.5
  done
  grep -q "catalogue loaded" "$2/korvan.log" || { echo "the catalogue did not load" >&2; kill $pid; exit 1; }
  sleep 3
  "$3" "$4"
  kill $pid
  wait $pid || true
' screenshot "$install" "$work" "$PWD/$build/tools/screengrab/screengrab" "$out"
echo "wrote $out"
