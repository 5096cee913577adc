#!/usr/bin/env bash
# Builds brivel and aligns the bundled sample pair.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
./"${BUILD_DIR:-build}"/brivel samples/lighthouse.en.txt samples/lighthouse.fr.txt "$@"
