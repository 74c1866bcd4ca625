#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test of the default label.
# With STAVLIN_FUZZ=1 it also builds the fuzz targets with clang and runs each for a few seconds.
# It ends with how long the build and the tests took and how well the compiler cache served.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh

bash scripts/setup.sh

read -r hits_before misses_before < <(ccache_counts)
build_started=$SECONDS
cmake -S . -B build -G Ninja
cmake --build build
build_seconds=$((SECONDS - build_started))
read -r hits_after misses_after < <(ccache_counts)

tests_started=$SECONDS
tests_status=0
ctest --test-dir build -L default --output-on-failure -j "$(nproc)" || tests_status=$?
# The edit-field hook's tests drive a real X display and accessibility bus of their own.
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build -L hook --output-on-failure || tests_status=$?
tests_seconds=$((SECONDS - tests_started))

if [ "${STAVLIN_FUZZ:-0}" = "1" ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DSTAVLIN_FUZZ=ON -DSTAVLIN_TESTS=OFF -DSTAVLIN_BENCH=OFF
  cmake --build build-fuzz --target commatext_fuzz
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  ./build-fuzz/fuzz/commatext_fuzz -max_total_time="${STAVLIN_FUZZ_SECONDS:-30}" -max_len=4096 \
        "$work" fuzz/corpus/commatext
fi

hits=$((hits_after - hits_before))
compiled=$((hits + misses_after - misses_before))
echo "build: ${build_seconds} s on $(nproc) cores"
echo "tests: ${tests_seconds} s"
if [ "$compiled" -gt 0 ]; then
  echo "compiler cache: ${hits} of ${compiled} compilations hit ($((100 * hits / compiled))%)"
else
  echo "compiler cache: nothing compiled"
fi
exit "$tests_status"
