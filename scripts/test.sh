#!/bin/sh
# Installs what is missing, builds everything and runs the whole test suite
# on a virtual display.
set -e
cd "$(dirname "$0")/.."
scripts/build.sh
# Tests run as root in a container, where the web engine's sandbox cannot
# start; the program itself always keeps it on.
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
export NO_AT_BRIDGE=1
# One test at a time: the tests share the display's pointer and focus.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure
# The unit tests of the platform layer and the tab list again, under
# AddressSanitizer and UndefinedBehaviorSanitizer, in a tree of their own.
scripts/sanitize.sh
# The Debian package, from the same install rules.
scripts/package.sh
# The fuzz targets, built with clang in a tree of their own.
scripts/fuzz.sh
