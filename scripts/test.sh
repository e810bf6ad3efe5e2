#!/usr/bin/env bash
# Sets everything up, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, checks that every room keeps to what it may see, runs the
# engine's tests once more on its portable side, then runs the fuzz targets
# for a minute in all.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-test -G Ninja -DZERA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
scripts/check-rooms.sh build-test
# The engine's reader without its platform fast paths (ZERA_PORTABLE): the
# engine's tests and what they link only, in a build of their own.
cmake -S . -B build-portable -G Ninja -DZERA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZERA_PORTABLE=ON >/dev/null
mapfile -t engine_tests < <(basename -s .cpp engine/*_test.cpp engine/tools/*_test.cpp)
cmake --build build-portable --target "${engine_tests[@]}"
ctest --test-dir build-portable --output-on-failure -j"$(nproc)" -L '^engine$'
if [ -x .ci/fuzz.sh ]; then
  .ci/fuzz.sh "${ZERA_FUZZ_SECONDS:-60}"
fi
