#!/usr/bin/env bash
# Builds the Debian package of the programs in build-package/ (a build without the
# tests and benchmarks, so it needs only the build and run packages) and prints
# its path. Install it with: sudo apt install ./build-package/orbikon_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" build run
build="${ORBIKON_PACKAGE_BUILD_DIR:-$root/build-package}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DORBIKON_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/orbikon_*.deb
