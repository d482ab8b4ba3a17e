#!/usr/bin/env bash
# Configures and builds the named presets (cpu, opencl, asan, tsan) into build/<preset>.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in "$@"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
