#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test brivel.
set -euo pipefail
pkgs=(cmake g++ make ninja-build libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils time python3)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "brivel needs these Debian packages: ${missing[*]} (run as root or install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
