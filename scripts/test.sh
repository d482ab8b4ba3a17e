#!/usr/bin/env bash
# Installs what is missing, builds both configurations and the sanitizer build, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh cpu opencl asan
jobs=$(nproc)
status=0
for preset in cpu opencl asan; do
  echo "=== tests: $preset"
  ctest --test-dir "build/$preset" -j "$jobs" --output-on-failure || status=1
done
exit $status
