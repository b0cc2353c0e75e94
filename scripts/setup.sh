#!/usr/bin/env bash
# Installs what the room unit needs from Debian's packages and builds into
# build/ (programs in build/bin). With target names, only those are built
# (scripts/room-unit.sh builds the programs it starts); without, everything,
# tests included. A second run only rebuilds what changed.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TESSALO_BUILD:-$ROOT/build}
export DEBIAN_FRONTEND=noninteractive
say() { printf 'setup: %s\n' "$*" >&2; }

mapfile -t PKGS < <(grep -v -E '^\s*(#|$)' "$ROOT/scripts/packages.txt")
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  say "installing ${#missing[@]} Debian packages (a few minutes on a fresh machine): ${missing[*]}"
  SUDO=""; [[ $(id -u) -eq 0 ]] || SUDO=sudo
  say "apt-get update"
  $SUDO apt-get update -q
  say "apt-get install"
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  say "the ${#PKGS[@]} Debian packages are installed"
fi

JOBS=${TESSALO_JOBS:-$(nproc)}
say "configuring the build in $BUILD"
# shellcheck disable=SC2086 # TESSALO_CMAKE_OPTIONS holds several options
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=${TESSALO_BUILD_TYPE:-RelWithDebInfo} ${TESSALO_CMAKE_OPTIONS:-} >/dev/null
if (($#)); then
  say "building $*"
  cmake --build "$BUILD" -j"$JOBS" --target "$@"
else
  say "building everything (programs and tests)"
  cmake --build "$BUILD" -j"$JOBS"
fi
say "programs in $BUILD/bin"
