#!/usr/bin/env bash
# Installs what is missing, builds the programs (without the tests, in a build
# directory of their own), and tracks the demo station's satellites live.
# The demo's element sets are from January 2018, so the PC clock starts then.
# Without arguments the tracker goes straight to live tracking of stored pair 1
# (the ISS and AO-91) over Helsinki: in a window, or without a display in this
# terminal. With arguments they go to orbikon instead (for example --adapter cga,
# --headless --script FILE, or your own parameters such as "?" for the help).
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
frontend=()
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ -t 0 ]; then
    echo "demo.sh: no display, so the tracker runs in this terminal (--terminal)"
    frontend=(--terminal)
  else
    echo "demo.sh: no display and no terminal to track on; run scripts/demo.sh in a terminal" \
      "(also over ssh), or headless: scripts/demo.sh --headless --script FILE" >&2
    exit 1
  fi
fi
"$root/scripts/install-deps.sh" build run
build="${ORBIKON_DEMO_BUILD_DIR:-$root/build-demo}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DORBIKON_BENCH=OFF >/dev/null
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
exec "$build/src/orbikon" "${language[@]}" "${frontend[@]}" --dir "$live" \
  --clock "2018-01-21 12:00:00" s "" 1
