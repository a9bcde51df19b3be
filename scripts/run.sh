#!/bin/sh
# Installs what is missing, builds, and starts Vornix from the repository
# root, where it finds its themes and keeps setting.ini.
set -e
cd "$(dirname "$0")/.."
scripts/build.sh --target vornix vornix-options
exec ./build/vornix
