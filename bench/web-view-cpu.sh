#!/usr/bin/env bash
# What viewers of the web view cost the tracker: the headless tracker on the real
# clock with the web view on, for a minute (or SECONDS) without a viewer and a
# minute with 50 clients asking /status.json once a second and 4 event streams,
# the process's CPU share of one core each time. Usage: bench/web-view-cpu.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORBIKON_BUILD_DIR:-$root/build}"
seconds="${1:-60}"
settle=15 # the start-up and the first pass search, which the measure leaves out
cmake --build "$build" -j6 --target orbikon-data demo_station bench_realTimeCpu bench_webViewers >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
station="$work/station"
# shellcheck source=bench/auto-station.sh
. "$root/bench/auto-station.sh"
autoStation "$build" "$station"

port=$((20000 + RANDOM % 20000))
echo "without viewers:"
"$build/bench/bench_realTimeCpu" --http "$port" "$seconds" "$station"
port=$((port + 1))
echo "with 50 clients polling /status.json and 4 event streams:"
"$build/bench/bench_realTimeCpu" --http "$port" "$seconds" "$station" &
tracker=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
"$build/bench/bench_webViewers" "$port" "$((seconds + settle))" 50 4 &
viewers=$!
wait "$tracker"
kill "$viewers" 2>/dev/null || true
wait "$viewers" 2>/dev/null || true
