#!/usr/bin/env bash
# CPU share of real-time tracking over a minute, from the process's own CPU time:
# headless (no front-end, the real clock) and in the window under Xvfb. Both track
# the demo station's first pair, started with parameters "s" "" "1" and station 1
# taken without asking. Usage: bench/measure-cpu.sh [SECONDS] (default 60).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORBIKON_BUILD_DIR:-$root/build}"
seconds="${1:-60}"
"$root/scripts/install-deps.sh"
cmake --build "$build" -j"$(nproc)" --target orbikon orbikon-data demo_station bench_realTimeCpu >/dev/null

station="$(mktemp -d)"
trap 'rm -rf "$station"' EXIT
cp "$build"/demo-station/* "$station"/
printf '[modes]\nautoStation = true\n' >"$station/auto.toml"
"$build/tools/orbikon-data" modes --dir "$station" "$station/auto.toml" >/dev/null

"$build/bench/bench_realTimeCpu" "$seconds" "$station"

# The window: the process's user and system ticks from /proc over the same span,
# after ten seconds for the start-up and the first search.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/src/orbikon" --dir "$station" --clock "2018-01-21 12:00:00" s "" 1 &
runner=$!
sleep 10
pid="$(pgrep -n -P "$runner" -f 'src/orbikon' || true)"
[ -z "$pid" ] && pid="$(pgrep -n -f "$build/src/orbikon --dir $station")"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz="$(getconf CLK_TCK)"
before="$(ticks "$pid")"
sleep "$seconds"
after="$(ticks "$pid")"
kill "$pid" 2>/dev/null || true
wait "$runner" 2>/dev/null || true
awk -v t="$((after - before))" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "window under Xvfb: %d s tracked, CPU %.2f s = %.2f %% of one core\n", s, t / hz, 100 * t / hz / s }'
