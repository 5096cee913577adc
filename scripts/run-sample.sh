#!/usr/bin/env bash
# Builds the brivel binary and its shipped data only (no tests, no
# benchmarks) and aligns the bundled sample pair; arguments are passed on to
# brivel (for instance -export_format tmx).
set -euo pipefail
cd "$(dirname "$0")/.."
BRIVEL_CMAKE_ARGS="-DBRIVEL_TESTS=OFF -DBRIVEL_BENCH=OFF ${BRIVEL_CMAKE_ARGS:-}" bash scripts/build.sh brivel brivel_param
./"${BUILD_DIR:-build}"/brivel samples/lighthouse.en.txt samples/lighthouse.fr.txt "$@"
