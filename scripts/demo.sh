#!/usr/bin/env bash
# Installs what is missing, builds, and tracks the demo station's satellites live.
# The demo's element sets are from January 2018, so the PC clock starts then.
# Without arguments the tracker goes straight to live tracking of stored pair 1
# (the ISS and AO-91) over Helsinki; with arguments they go to orbikon instead
# (for example --adapter cga, or your own parameters such as "?" for the help).
# A first --language en (or fi) chooses the screens' language for either way.
set -euo pipefail
language=()
if [ "${1:-}" = "--language" ] && [ $# -ge 2 ]; then
  language=(--language "$2")
  shift 2
elif [[ "${1:-}" == --language=* ]]; then
  language=("$1")
  shift
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" build run
build="${ORBIKON_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target orbikon orbikon-data demo_station
if [ $# -gt 0 ]; then
  exec "$build/src/orbikon" "${language[@]}" --dir "$build/demo-station" \
    --clock "2018-01-21 12:00:00" "$@"
fi
# A copy of the demo station that takes its first station without asking.
live="$build/demo-live"
mkdir -p "$live"
cp "$build"/demo-station/* "$live"/
sed -e 's/^autoStation = false/autoStation = true/' \
  -e "s|^land = \"[^\"]*\"|land = \"$root/tools/data/land/land-110m.json\"|" \
  "$root/demo/station.toml" >"$live/station.toml"
"$build/tools/orbikon-data" station --dir "$live" --tle "$root/demo/amateur.tle" \
  "$live/station.toml" >/dev/null
exec "$build/src/orbikon" "${language[@]}" --dir "$live" --clock "2018-01-21 12:00:00" s "" 1
