#!/usr/bin/env bash
# Installs what is missing, builds the CPU configuration and starts the engine at the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh cpu
exec build/cpu/vantok "$@"
