#!/usr/bin/env bash
# Installs every Debian package the build and the tests need; installs only what is missing.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev
  libcurl4-openssl-dev libssl-dev libsqlite3-dev
  libminizip-dev zlib1g-dev libtiff-dev libjpeg-dev
  libboost-dev
  # the desktop keyring keeps the few secrets the client must remember (proxy password)
  qtkeychain-qt6-dev
  # xdg-email composes mail in the user's own mail program
  xdg-utils
  # the alert pop-up plays the desktop's event sound through the sound theme
  libcanberra-dev
  # a modal window is made transient for the whole application through an X property of its own
  libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb
  # the edit-field hook records X input (XTest/XRecord) and finds fields on the accessibility bus;
  # its tests run another program's window under Xvfb with a session bus of their own
  libxtst-dev libatspi2.0-dev at-spi2-core dbus-daemon qt6-qpa-plugins xauth
  # the window stacking tests show real windows under a real window manager, which they start
  openbox
  # the Browser tab shows web pages in Qt WebEngine (CMake option STAVLIN_WEBENGINE)
  qt6-webengine-dev
  # the package checks, man (the pages read as users read them), the desktop files' validators
  lintian man-db appstream desktop-file-utils dpkg-dev python3
  # the install check verifies and scores the service's units offline (systemd-analyze)
  systemd
)
# The fuzz target needs clang's libFuzzer runtime; install it only when fuzzing is asked for.
if [ "${STAVLIN_FUZZ:-0}" = "1" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
