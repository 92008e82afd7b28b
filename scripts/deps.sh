#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Korvan
# need, when any of them is missing. Uses sudo when not run as root.
#
#   scripts/deps.sh [LIST...]
#
# Each LIST adds a group of packages that only one script needs:
#   fuzz   clang and its sanitizer and libFuzzer runtimes (scripts/fuzz.sh)
set -euo pipefail

packages=(
  g++ cmake ninja-build git pkg-config
  qtbase5-dev qtbase5-dev-tools qtwebengine5-dev libqt5sql5-sqlite
  # Qt's own Chinese texts (the buttons of its standard dialogs)
  qttranslations5-l10n
  libquazip1-qt5-dev libqrencode-dev libbenchmark-dev
  libsodium-dev libssl-dev
  # tests only: decodes the WeChat QR image back to its address
  zbar-tools
  # tests only: runs the autostart entry as the desktop session would (gio launch)
  libglib2.0-bin
  # tests only: a notification-area host for the tray tests; the private
  # session bus (dbus-run-session) of the StatusNotifierItem tray test
  libxcb1-dev dbus-daemon dbus-session-bus-common
  # tests only: makes a certificate for the stand-in server's --cert option
  openssl
  # tests only: makes an update package as `bsdtar --format zip` does (bsdtar)
  libarchive-tools
  # tests only: Info-ZIP's zip, which writes GBK names as their bytes
  zip
  # tests only: a real exFAT file system (mkfs.exfat, and mount.exfat-fuse on
  # a loop device in a mount namespace of the test's), where folder modes
  # cannot be changed
  exfatprogs exfat-fuse
  xvfb xauth fonts-wqy-microhei
  # the local demo: git daemon's pace (pv); its pictures (scripts/demo-screenshots.sh);
  # xdotool also clicks the installed program's windows in tst_installationauthority
  pv xdotool imagemagick
  # only to regenerate the committed icon font and images (resources/art)
  python3-fonttools python3-shapely python3-numpy
  # tests only: the layer check (scripts/checklayers.py)
  python3
)

for list in "$@"; do
  case "$list" in
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "deps.sh: no package list named $list" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
