#!/bin/sh
# Installs the Debian packages Vornix needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -e
PACKAGES="build-essential cmake pkg-config
  libgtkmm-3.0-dev libwebkit2gtk-4.1-dev libcairomm-1.0-dev libsoup-3.0-dev libuchardet-dev
  libsqlite3-dev libfontconfig-dev libglib2.0-bin
  libgtest-dev libgmock-dev
  libx11-dev libxtst-dev
  xvfb xauth x11-utils imagemagick openbox
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core dbus-x11
  dbus-daemon at-spi2-core python3-pyatspi desktop-file-utils xdg-utils dpkg-dev
  lintian appstream groff-base man-db
  clang libclang-rt-14-dev
  webext-ublock-origin-chromium
  locales ibus ibus-gtk3 ibus-anthy ibus-mozc mozc-server fcitx5 fcitx5-frontend-gtk3 fcitx5-anthy fcitx5-mozc
  libsecret-1-dev gnome-keyring"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if [ -n "$missing" ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
# Our users' locale: the Japanese input tests run under it, and XIM needs it.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  $SUDO localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8
fi
