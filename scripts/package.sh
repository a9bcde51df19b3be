#!/bin/sh
# Builds the Debian package from the install rules (in build/, after
# scripts/build.sh) and checks that it holds what an installed Vornix needs.
set -e
cd "$(dirname "$0")/../build"
cpack -G DEB
deb=$(ls -t vornix_*.deb | head -n 1)
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
missing=""
for file in ./usr/bin/vornix ./usr/bin/vornix-options \
  ./usr/share/applications/vornix.desktop \
  ./usr/share/icons/hicolor/48x48/apps/vornix.png \
  ./usr/share/icons/hicolor/scalable/apps/vornix.svg \
  ./usr/share/vornix/resources/default/theme.ini \
  ./usr/share/vornix/resources/default/Toolbar/ToolBar.bmp \
  ./usr/share/vornix/resources/Daylight/theme.ini \
  ./usr/share/vornix/resources/Sakura/theme.ini; do
  echo "$listing" | grep -qx "$file" || missing="$missing $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libgtkmm-3.0-1v5 libwebkit2gtk-4.1-0; do
  echo "$depends" | grep -q "$package" || missing="$missing Depends:$package"
done
if [ -n "$missing" ]; then
  echo "$deb lacks:$missing" >&2
  exit 1
fi
echo "$deb: $(echo "$listing" | grep -c .) entries; Depends: $depends"
