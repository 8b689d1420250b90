#!/usr/bin/env bash
# How soon a key is answered in real-time tracking: the terminal front-end in a
# tmux pane tracks the demo station's first pair; 20 times, at a random moment,
# F9 is sent and the time until the table viewer's list is on the screen is
# taken (the pane read every few ms, which the figures include), then the viewer
# is left with 0. Target: every answer within 40 ms.
# Usage: bench/key-latency.sh [TRIES] (default 20).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORBIKON_BUILD_DIR:-$root/build}"
tries="${1:-20}"
cmake --build "$build" --target orbikon orbikon-data demo_station >/dev/null
command -v tmux >/dev/null || { echo "tmux is not installed (scripts/install-deps.sh)" >&2; exit 2; }
work="$(mktemp -d)"
socket="orbikon-keys-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/station"
cp "$build"/demo-station/* "$work/station"/
printf '[modes]\nautoStation = true\n' >"$work/auto.toml"
"$build/tools/orbikon-data" modes --dir "$work/station" "$work/auto.toml" >/dev/null
tmux -L "$socket" -f /dev/null new-session -d -s m -x 80 -y 25 \
  "$build/src/orbikon --terminal=symbols --dir $work/station --clock '2018-01-21 12:00:00' s '' 1; sleep 3600"
screen() { tmux -L "$socket" capture-pane -p -t m; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
wait_for() { # TEXT PRESENT(1|0) TIMEOUT_MS
  local end=$(($(now_ms) + $3))
  while (($(now_ms) < end)); do
    if screen | grep -q "$1"; then [ "$2" = 1 ] && return 0; else [ "$2" = 0 ] && return 0; fi
  done
  echo "timed out waiting for '$1'" >&2
  exit 1
}
wait_for "F9=SEURANTATAULUKOT" 1 30000
wait_for "QRX" 0 30000
sleep 2
worst=0
within=0
for i in $(seq "$tries"); do
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.2 + r / 32767 * 1.3 }')"
  t0="$(date +%s%N)"
  tmux -L "$socket" send-keys -t m F9
  wait_for "paikannustiedostot" 1 5000
  ms=$((($(date +%s%N) - t0) / 1000000))
  echo "try $i: $ms ms"
  ((ms > worst)) && worst=$ms
  ((ms <= 40)) && within=$((within + 1))
  tmux -L "$socket" send-keys -t m 0 Enter
  wait_for "paikannustiedostot" 0 10000
  wait_for "F9=SEURANTATAULUKOT" 1 10000
done
echo "answered within 40 ms: $within of $tries; slowest $worst ms"
