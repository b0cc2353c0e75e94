#!/usr/bin/env bash
# Installs what the room unit needs from Debian's packages and builds into
# build/ (programs in build/bin). With target names, only those are built
# (scripts/room-unit.sh builds the programs it starts); without, everything,
# tests included; with --packages, nothing (the packages only). A second run
# only rebuilds what changed.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TESSALO_BUILD:-$ROOT/build}
export DEBIAN_FRONTEND=noninteractive
say() { printf 'setup: %s\n' "$*" >&2; }

mapfile -t PKGS < <(grep -v -E '^\s*(#|$)' "$ROOT/scripts/packages.txt")
# One question for all of them (one per package took seconds on a busy
# machine); a package dpkg does not know is not in the answer.
declare -A INSTALLED=()
while read -r p status; do
  [[ $status == "install ok installed" ]] && INSTALLED[$p]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PKGS[@]}" 2>/dev/null || true)
missing=()
for p in "${PKGS[@]}"; do
  [[ -n ${INSTALLED[$p]:-} ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  say "installing ${#missing[@]} Debian packages (a few minutes on a fresh machine): ${missing[*]}"
  SUDO=""; [[ $(id -u) -eq 0 ]] || SUDO=sudo
  # The machine's own package manager may hold its lock (a freshly booted
  # machine runs its updates): wait for it, at most APT_LOCK_WAIT seconds.
  apt_run() { # apt-get arguments...
    local out rc deadline=$((SECONDS + ${APT_LOCK_WAIT:-600})) waited=0
    out=$(mktemp)
    while :; do
      { rc=0; $SUDO apt-get -o DPkg::Lock::Timeout=0 "$@" 2>&1 || rc=$?; echo "$rc" >"$out.rc"; } | tee "$out"
      rc=$(cat "$out.rc")
      if ((rc != 0)) && grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock directory' "$out" \
         && ((SECONDS < deadline)); then
        ((waited)) || say "another package manager holds the lock: waiting for it (at most ${APT_LOCK_WAIT:-600} s)"
        waited=1
        sleep 3
        continue
      fi
      rm -f "$out" "$out.rc"
      return "$rc"
    done
  }
  say "apt-get update"
  # --error-on=any: a list that could not be fetched fails the update.
  apt_run update -q --error-on=any || { say "error: apt-get update failed (output above): check the machine's package sources and network"; exit 1; }
  say "apt-get install"
  apt_run install -y -q --no-install-recommends "${missing[@]}" || { say "error: apt-get install failed (output above)"; exit 1; }
else
  say "the ${#PKGS[@]} Debian packages are installed"
fi
[[ ${1:-} == --packages ]] && exit 0

# Twice as many compiles as processors: on a machine that other work keeps
# busy, each runnable process gets an even share of the processors, so the
# build's share grows with its jobs (on an idle machine the extra jobs only
# wait their turn). At most one job per 500 MB of free memory: a compile
# takes up to about 350 MB.
cpus=$(nproc)
mem_jobs=$(awk '/^MemAvailable:/ { print int($2 / 512000) }' /proc/meminfo 2>/dev/null || echo 0)
JOBS=$((2 * cpus))
((mem_jobs >= JOBS || mem_jobs == 0)) || JOBS=$mem_jobs
((JOBS >= cpus)) || JOBS=$cpus
JOBS=${TESSALO_JOBS:-$JOBS}
# Ninja: one build graph for the whole tree, where recursive make ran each
# folder's automoc step before that folder's compiles (on 8 cores the whole
# build took 338 s and 2650 processor-seconds, against 362 s and 2800).
GENERATOR=Ninja
# A configured build folder is configured again only when its options
# changed: the build itself re-runs CMake when a CMakeLists.txt changed.
OPTIONS="-G $GENERATOR -DCMAKE_BUILD_TYPE=${TESSALO_BUILD_TYPE:-RelWithDebInfo} ${TESSALO_CMAKE_OPTIONS:-}"
if [[ -f $BUILD/CMakeCache.txt && $(cat "$BUILD/.setup-options" 2>/dev/null) == "$OPTIONS" ]]; then
  say "the build in $BUILD is configured"
else
  say "configuring the build in $BUILD"
  rm -f "$BUILD/.setup-options"
  # CMake keeps a folder's generator: a folder made with another one (an
  # older checkout's make files) is configured afresh.
  if [[ -f $BUILD/CMakeCache.txt ]] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$GENERATOR" "$BUILD/CMakeCache.txt"; then
    say "$BUILD was made for another build tool: configuring it afresh"
    rm -rf "$BUILD/CMakeCache.txt" "$BUILD/CMakeFiles"
  fi
  # shellcheck disable=SC2086 # the options are several words
  cmake -S "$ROOT" -B "$BUILD" $OPTIONS >/dev/null
  printf '%s' "$OPTIONS" >"$BUILD/.setup-options"
fi
if (($#)); then
  # (Ninja runs CMake again first when a CMakeLists.txt changed, also for a
  # build of named targets, so a target that change added is known.)
  say "building $*"
  cmake --build "$BUILD" -j"$JOBS" --target "$@"
else
  say "building everything (programs and tests)"
  cmake --build "$BUILD" -j"$JOBS"
fi
say "programs in $BUILD/bin"
