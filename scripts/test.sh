#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test of the default label, then the
# sanitizer lane. With STAVLIN_FUZZ=1 it also builds the fuzz targets with clang and runs each for
# a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build
ctest --test-dir build -L default --output-on-failure -j "$(nproc)"

# The sanitizer lane: the same tests built with AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer in a build folder of their own. tests/lsan.supp names the leaks of
# libraries outside the project, each with its reason.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTAVLIN_SANITIZE=address,undefined \
      -DSTAVLIN_BENCH=OFF
cmake --build build-asan
ASAN_OPTIONS="detect_leaks=1" LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
UBSAN_OPTIONS="print_stacktrace=1" \
  ctest --test-dir build-asan -L default --output-on-failure -j "$(nproc)"

# Each target fuzz/<name>_fuzz runs over its seed corpus fuzz/corpus/<name>; what it finds is
# left in build-fuzz/findings.
if [ "${STAVLIN_FUZZ:-0}" = "1" ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DSTAVLIN_FUZZ=ON -DSTAVLIN_TESTS=OFF -DSTAVLIN_BENCH=OFF
  cmake --build build-fuzz
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p build-fuzz/findings
  for corpus in fuzz/corpus/*/; do
    name=$(basename "$corpus")
    mkdir -p "$work/$name"
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    ./build-fuzz/fuzz/"${name}_fuzz" -max_total_time="${STAVLIN_FUZZ_SECONDS:-30}" -max_len=4096 -timeout=25 \
          -artifact_prefix=build-fuzz/findings/"${name}-" "$work/$name" "$corpus"
  done
fi
