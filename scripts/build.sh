#!/usr/bin/env bash
# Configures and builds brivel. BUILD_DIR (default build) and extra CMake
# arguments in BRIVEL_CMAKE_ARGS may be set by the caller.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} ${BRIVEL_CMAKE_ARGS:-} >/dev/null
# -l keeps a shared machine from being oversubscribed: no new job starts while
# the load average is above the number of cores.
jobs=${BRIVEL_JOBS:-$(nproc)}
cmake --build "$build" -j "$jobs" -- -l "$(nproc)"
