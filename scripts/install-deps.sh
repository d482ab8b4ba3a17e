#!/usr/bin/env bash
# Installs what Vantok needs to build and test on Debian 12; does nothing when all is present.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3 xz-utils
  libboost-program-options-dev libboost-dev
  libopenblas-dev
  ocl-icd-opencl-dev opencl-c-headers opencl-clhpp-headers pocl-opencl-icd
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-torch
  gnugo  # the referee of the strength matches
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
