#!/bin/sh
# Builds the unit tests of the platform layer and of the tab list with
# AddressSanitizer and UndefinedBehaviorSanitizer, in a tree of their own
# (build-asan/), and runs them on a virtual display. Any report of either
# fails the run. Leaks are not checked: the toolkit and the engine keep
# their caches until the process ends.
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-asan -DVORNIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 >/dev/null
cmake --build build-asan -j"$(nproc)" --target test_platform test_browsing
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
export NO_AT_BRIDGE=1
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  ctest --test-dir build-asan -L "^platform$" --output-on-failure &&
  ctest --test-dir build-asan -L "^browsing$" -R "^TabList" --output-on-failure'
