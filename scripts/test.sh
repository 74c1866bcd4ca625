#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test of the default label.
# With STAVLIN_FUZZ=1 it also builds the fuzz targets with clang and runs each for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build
ctest --test-dir build -L default --output-on-failure -j "$(nproc)"

# The edit-field hook's tests drive a real X display and accessibility bus of their own.
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build -L hook --output-on-failure

if [ "${STAVLIN_FUZZ:-0}" = "1" ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DSTAVLIN_FUZZ=ON -DSTAVLIN_TESTS=OFF -DSTAVLIN_BENCH=OFF
  cmake --build build-fuzz --target commatext_fuzz
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  ./build-fuzz/fuzz/commatext_fuzz -max_total_time="${STAVLIN_FUZZ_SECONDS:-30}" -max_len=4096 \
        "$work" fuzz/corpus/commatext
fi
