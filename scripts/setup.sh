#!/usr/bin/env bash
# Installs what the room unit needs from Debian's packages and builds every
# program into build/bin. A second run only rebuilds what changed.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TESSALO_BUILD:-$ROOT/build}
export DEBIAN_FRONTEND=noninteractive

mapfile -t PKGS < <(grep -v -E '^\s*(#|$)' "$ROOT/scripts/packages.txt")
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${#missing[@]} packages: ${missing[*]}" >&2
  SUDO=""; [[ $(id -u) -eq 0 ]] || SUDO=sudo
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

JOBS=${TESSALO_JOBS:-$(nproc)}
# shellcheck disable=SC2086 # TESSALO_CMAKE_OPTIONS holds several options
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=${TESSALO_BUILD_TYPE:-RelWithDebInfo} ${TESSALO_CMAKE_OPTIONS:-} >/dev/null
cmake --build "$BUILD" -j"$JOBS"
echo "setup: programs in $BUILD/bin" >&2
