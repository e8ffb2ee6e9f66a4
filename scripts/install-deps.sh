#!/usr/bin/env bash
# Installs the Debian packages that building and testing Radiolet need, only those missing.
set -euo pipefail

packages=(
  # build
  cmake make g++ pkg-config libboost-dev libgtest-dev libgmock-dev
  libglib2.0-dev libgtk-3-dev libncurses-dev binutils-mingw-w64-x86-64 python3
  # the house style (make format, the style.format test)
  clang-format-14
  # tests: buses, the BlueZ mock, a display, the accessibility bus, input
  dbus dbus-x11 python3-dbusmock python3-gi libglib2.0-bin xvfb x11-apps xdotool
  at-spi2-core gir1.2-atspi-2.0 python3-pyatspi python3-xlib imagemagick
  fonts-dejavu-core fontconfig
  # tests: a screen reader with a speech server of its own, a window manager
  orca speech-dispatcher speech-dispatcher-audio-plugins openbox
  # tests of the terminal dialog: a terminal to run it in, typed into and read back
  tmux
  # install checks
  desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -o DPkg::Lock::Timeout=900 -qq
# Parallel builds may install at once: wait for the package lock instead of failing.
"${as_root[@]}" apt-get install -o DPkg::Lock::Timeout=900 -y -qq --no-install-recommends "${missing[@]}"
