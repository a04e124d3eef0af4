#!/bin/sh
# Installs the Debian 12 packages Mardex needs to build, run and test.
set -e
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev \
  fonts-dejavu-core fonts-droid-fallback poppler-utils xvfb xauth xdotool x11-utils cups cups-client cups-bsd \
  printer-driver-cups-pdf x11-apps python3 clang-format debootstrap man-db desktop-file-utils \
  clang libclang-rt-14-dev openbox libxcb1-dev qt6-svg-dev lintian appstream libzint-dev glabels-data libqpdf-dev libcups2-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y $missing
fi
