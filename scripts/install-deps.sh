#!/usr/bin/env bash
# Installs the Debian packages of the sets named (build, test, package; none named: all three),
# only those missing. With --list first, prints them instead.
#   build    what building the two programs and their data needs: debian/control's Build-Depends
#            (without debhelper, which only packaging needs), and the compiler and make
#   test     what the test suite adds: GoogleTest, buses, the BlueZ mock, a display, the
#            accessibility bus, input, a Wayland compositor, the desktop files' validators, a
#            virtual machine
#   package  what building and checking the Debian package adds
# apt's output goes to $RADIOLET_LOG_DIR/install-deps.log (build/log/ by default), shown only
# when it fails; V=1 shows it as it comes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/step.sh"

# The names in the Build-Depends field, without versions, architectures or alternatives.
build_depends() {
  awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
       on && /^[ \t]/ { print; next }
       { on = 0 }' "$root/debian/control" |
    tr ',' '\n' | sed -e 's/[(<[|].*//' -e 's/[[:space:]]//g' | grep -v -e '^$' -e '^debhelper-compat$'
}

mapfile -t build < <(build_depends)
if [ ${#build[@]} -eq 0 ]; then
  echo "install-deps: no Build-Depends read from $root/debian/control" >&2
  exit 1
fi
# What Debian takes for granted in a build (build-essential) and so leaves out of Build-Depends.
build+=(make g++)
test=(
  libgtest-dev libgmock-dev
  dbus dbus-x11 python3-dbusmock python3-gi libglib2.0-bin xvfb x11-apps xdotool
  at-spi2-core gir1.2-atspi-2.0 python3-pyatspi python3-xlib imagemagick
  fonts-dejavu-core fontconfig
  # tests: a screen reader with a speech server of its own, a window manager
  orca speech-dispatcher speech-dispatcher-audio-plugins openbox
  # tests of the terminal dialog: a terminal to run it in, typed into and read back
  tmux
  # tests under Wayland: weston, headless or with the seat of its X11 backend, and its screenshooter;
  # the bare GTK window they compare with, and GNOME's interface settings GTK reads there
  weston gir1.2-gtk-3.0 gsettings-desktop-schemas
  desktop-file-utils appstream groff-base
  # the man pages as a user reads them (man -l)
  man-db
  # the house style (make format, the style.format and style.tidy tests): clang-tidy-14 for tidy.sh --fix,
  # clang 14's libraries for the checker tests/style builds
  clang-format-14 clang-tidy-14 libclang-14-dev libclang-cpp14-dev llvm-14-dev
  # the real Bluetooth stack in a virtual machine (tests/stack): the machine, the guest's first
  # process, the modules' order, the outside's rfkill; the guest's kernel and bluez are fetched
  # into the build folder instead, never installed here
  qemu-system-x86 busybox-static kmod rfkill
)
package=(
  build-essential debhelper dpkg-dev lintian
)

if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
sets=("$@")
if [ ${#sets[@]} -eq 0 ]; then
  sets=(build test package)
fi

packages=()
for set in "${sets[@]}"; do
  case "$set" in
    build) packages+=("${build[@]}") ;;
    test) packages+=("${test[@]}") ;;
    package) packages+=("${package[@]}") ;;
    *)
      echo "install-deps: unknown set '$set' (build, test or package)" >&2
      exit 2
      ;;
  esac
done

if [ -n "${list:-}" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
# sudo asks for its password here, before apt's output is sent to the log.
if [ ${#as_root[@]} -gt 0 ]; then
  sudo -v
fi
export DEBIAN_FRONTEND=noninteractive
install() {
  "${as_root[@]}" apt-get update -o DPkg::Lock::Timeout=900
  # Parallel builds may install at once: wait for the package lock instead of failing.
  "${as_root[@]}" apt-get install -o DPkg::Lock::Timeout=900 -y --no-install-recommends "${missing[@]}"
}
step "${RADIOLET_LOG_DIR:-$root/build/log}/install-deps.log" "install-deps: installing ${missing[*]}" install
