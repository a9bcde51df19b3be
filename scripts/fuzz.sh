#!/bin/sh
# Builds the libFuzzer targets of tests/fuzz with clang, in build-fuzz/ and
# from only the sources they need, and runs each on its seed corpus and then
# for FUZZ_SECONDS (30) seconds of fuzzing. A crash, a sanitizer report or a
# broken round trip fails the script. New inputs go to build-fuzz/corpus/,
# and the inputs that crashed or ran slow to build-fuzz/artifacts/, never
# into the repository.
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"
for target in ini shortcut convert bitmap charset session siteicon filter; do
  mkdir -p "build-fuzz/corpus/$target" build-fuzz/artifacts
  echo "fuzz_$target: corpus, then $FUZZ_SECONDS s"
  "build-fuzz/fuzz_$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/ \
    "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target"
done
