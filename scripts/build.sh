#!/usr/bin/env bash
# Configures and builds brivel. BUILD_DIR (default build), BUILD_TYPE
# (default Release) and extra CMake arguments in BRIVEL_CMAKE_ARGS may be set
# by the caller; the arguments of this script name the targets to build
# (every target when there are none).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} ${BRIVEL_CMAKE_ARGS:-} >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
# -l keeps a shared machine from being oversubscribed: no new job starts while
# the load average is above the number of cores.
jobs=${BRIVEL_JOBS:-$(nproc)}
cmake --build "$build" "${targets[@]}" -j "$jobs" -- -l "$(nproc)"
