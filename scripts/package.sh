#!/bin/sh
# Builds the Debian package from the install rules (in build/, after
# scripts/build.sh) and checks it as Debian would: it holds what an
# installed Vornix needs, its versions agree, its manual pages render
# without a warning, its AppStream metadata is valid, and lintian finds no
# error or warning in it.
set -e
cd "$(dirname "$0")/../build"
cpack -G DEB
deb=$(ls -t vornix_*.deb | head -n 1)
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
metainfo=usr/share/metainfo/io.github.vornix.Vornix.metainfo.xml
pages="usr/share/man/man1/vornix.1.gz usr/share/man/man1/vornix-options.1.gz
  usr/share/man/ja/man1/vornix.1.gz usr/share/man/ja/man1/vornix-options.1.gz"
missing=""
for file in usr/bin/vornix usr/bin/vornix-options \
  usr/share/applications/vornix.desktop \
  usr/share/icons/hicolor/48x48/apps/vornix.png \
  usr/share/icons/hicolor/scalable/apps/vornix.svg \
  usr/share/vornix/resources/default/theme.ini \
  usr/share/vornix/resources/default/Toolbar/ToolBar.bmp \
  usr/share/vornix/resources/Daylight/theme.ini \
  usr/share/vornix/resources/Sakura/theme.ini \
  usr/share/doc/vornix/copyright usr/share/doc/vornix/changelog.gz \
  $metainfo $pages; do
  echo "$listing" | grep -qx "./$file" || missing="$missing $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libgtkmm-3.0-1v5 libwebkit2gtk-4.1-0 libuchardet0 libsqlite3-0; do
  echo "$depends" | grep -q "$package" || missing="$missing Depends:$package"
done
if [ -n "$missing" ]; then
  echo "$deb lacks:$missing" >&2
  exit 1
fi
echo "$deb: $(echo "$listing" | grep -c .) entries; Depends: $depends"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
failed=""

# The package's version is the program's; the changelog's newest entry and
# the metadata's newest release must name it too.
version=$(dpkg-deb -f "$deb" Version)
changelog=$(zcat "$tree/usr/share/doc/vornix/changelog.gz" | dpkg-parsechangelog -l - -S Version)
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$tree/$metainfo" | head -n 1)
if [ "$changelog" != "$version" ] || [ "$release" != "$version" ]; then
  echo "version $version: the changelog's newest entry is $changelog (data/changelog)," \
    "the metadata's newest release $release (data/$(basename "$metainfo"))" >&2
  failed="$failed versions"
fi

# groff's warnings do not change its exit status: any output is a failure.
for page in $pages; do
  warnings=$(zcat "$tree/$page" | groff -ww -z -k -man -Tutf8 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    failed="$failed $page"
  fi
done

# The metadata on its own, then in the installed tree, where its launchable
# must name the desktop entry that is there.
appstreamcli validate --no-net --strict "$tree/$metainfo" || failed="$failed metainfo"
appstreamcli validate-tree --no-net --strict "$tree" || failed="$failed metainfo-tree"

# lintian lists what it finds; a warning fails the package as an error does.
if ! lintian --fail-on error,warning "$deb"; then
  echo "lintian found the errors and warnings above in $deb" >&2
  failed="$failed lintian"
fi

if [ -n "$failed" ]; then
  echo "$deb fails:$failed" >&2
  exit 1
fi
echo "$deb: versions agree ($version), manual pages render cleanly, metadata valid, lintian clean"
