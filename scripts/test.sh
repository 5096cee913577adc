#!/usr/bin/env bash
# Builds brivel with its tests and runs them. The benchmarks are left out
# unless BRIVEL_CMAKE_ARGS asks for them (-DBRIVEL_BENCH=ON). A test that
# skips fails the run: every test is meant to run on a clone alone.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
BRIVEL_CMAKE_ARGS="-DBRIVEL_TESTS=ON -DBRIVEL_BENCH=OFF ${BRIVEL_CMAKE_ARGS:-}" bash scripts/build.sh
report=$(mktemp)
trap 'rm -f "$report"' EXIT
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" 2>&1 | tee "$report"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"
skipped=$(grep -c '(Skipped)$' "$report" || true)
if [ "$skipped" -gt 0 ]; then
  echo "scripts/test.sh: $skipped tests were skipped (listed above): a clone alone must run every test" >&2
  exit 1
fi
