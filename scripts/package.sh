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
# CPack says why it fails on stdout: shown then, kept quiet otherwise.
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || {
  cat "$build/cpack.log" >&2
  echo "package.sh: cpack failed" >&2
  exit 1
}
ls "$build"/orbikon_*.deb
