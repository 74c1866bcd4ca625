#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test of the default label (and the
# hook's, the window stacking and the page engine's tests on displays of their own), checks the
# packages made from the install rules, then the sanitizer lane. With STAVLIN_FUZZ=1 it also
# builds the fuzz targets with clang and runs each for a few seconds. It ends with how long the
# builds and the tests took and how well the compiler cache served.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh

bash scripts/setup.sh

read -r hits_before misses_before < <(ccache_counts)
build_started=$SECONDS
cmake -S . -B build -G Ninja
cmake --build build
build_seconds=$((SECONDS - build_started))

# A lane that fails has its failed tests named again at the very end, where a long run's last lines
# show them.
tests_status=0
failed_tests=""
# No test needs more than seconds: one that hangs fails on its own rather than stopping the run.
test_timeout=180
run_lane() {  # run_lane LANE BUILD_FOLDER COMMAND...
  local lane=$1 list="$2/Testing/Temporary/LastTestsFailed.log" status=0
  shift 2
  rm -f "$list"
  "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    tests_status=$status
    failed_tests+="failed in the $lane lane (exit $status):"$'\n'
    if [ -s "$list" ]; then failed_tests+="$(sed 's/^/  /' "$list")"$'\n'; fi
  fi
}

tests_started=$SECONDS
run_lane default build ctest --test-dir build -L default --output-on-failure --timeout "$test_timeout" -j "$(nproc)"
# The edit-field hook's tests drive a real X display and accessibility bus of their own.
run_lane hook build dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build -L hook --output-on-failure --timeout "$test_timeout"
# The window stacking tests start openbox on a display of their own and show real windows on it.
run_lane wm build xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build -L wm --output-on-failure --timeout "$test_timeout"
# The Browser tab's page engine runs for real on a display of its own (its test sets the engine's
# own environment).
run_lane webengine build xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build -L webengine --output-on-failure --timeout "$test_timeout"
# The Debian packages made from the install rules, checked with lintian and run from a temporary
# root.
run_lane install build bash scripts/install-check.sh build
tests_seconds=$((SECONDS - tests_started))

# The sanitizer lane: the same tests built with AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer in a build folder of their own. tests/lsan.supp names the leaks of
# libraries outside the project, each with its reason.
lane_started=$SECONDS
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTAVLIN_SANITIZE=address,undefined \
      -DSTAVLIN_BENCH=OFF
cmake --build build-asan
run_lane sanitizer build-asan env ASAN_OPTIONS="detect_leaks=1" \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" UBSAN_OPTIONS="print_stacktrace=1" \
  ctest --test-dir build-asan -L default --output-on-failure --timeout "$test_timeout" -j "$(nproc)"
lane_seconds=$((SECONDS - lane_started))
read -r hits_after misses_after < <(ccache_counts)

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
          -artifact_prefix=build-fuzz/findings/"${name}-" "$work/$name" "$corpus" ||
      { tests_status=$?; failed_tests+="fuzz target ${name} found a fault (build-fuzz/findings)"$'\n'; }
  done
fi

hits=$((hits_after - hits_before))
compiled=$((hits + misses_after - misses_before))
echo "build: ${build_seconds} s on $(nproc) cores"
echo "tests: ${tests_seconds} s"
echo "sanitizer lane (build and tests): ${lane_seconds} s"
if [ "$compiled" -gt 0 ]; then
  echo "compiler cache: ${hits} of ${compiled} compilations hit ($((100 * hits / compiled))%)"
else
  echo "compiler cache: nothing compiled"
fi
printf '%s' "$failed_tests"
exit "$tests_status"
