#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and fuzzing Tallwick needs.
# Idempotent: prints nothing when everything is already there.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libssl-dev libisal-dev zlib1g-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format clang-tidy libclang-rt-14-dev
  rhash cksfv coreutils time python3
  xvfb xauth fonts-dejavu-core desktop-file-utils appstream
  shared-mime-info mandoc
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: missing Debian packages; install them with:" >&2
  echo "sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
