#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tracker on the demo station.
# The demo's element sets are from January 2018, so the PC clock starts then;
# extra arguments go to orbikon (for example --adapter cga, or the parameters).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${ORBIKON_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target orbikon orbikon-data demo_station
exec "$build/src/orbikon" --dir "$build/demo-station" --clock "2018-01-21 12:00:00" "$@"
