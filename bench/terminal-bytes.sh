#!/usr/bin/env bash
# Bytes a second sent to the terminal, and the share of one core used, by
# `orbikon --terminal=symbols` in a tmux pane of 80x25 on the demo station.
#
#   bench/terminal-bytes.sh [--build DIR] [--seconds N] [--settle N] [--keys "K ..."] [--model]
#
# --keys: tmux key names typed one by one (half a second apart) to reach the
#         screen to measure; the default answers the start-up (station 1, k,
#         real time, any key) and measures the screen the program then waits on.
#         With the tracking cycle, add the satellite choice, for example
#         --keys "1 Enter k e Space 1 Enter".
# --settle: seconds to let the screen be drawn before measuring (default 5).
# --model: measure the benchmark's modelled minute of tracking on the map screen
#          (bench_terminalFrames --stream) instead of the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
seconds=60
settle=5
keys="1 Enter k e Space"
model=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --keys) keys="$2"; shift 2 ;;
    --model) model=1; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
command -v tmux >/dev/null || { echo "tmux is not installed (scripts/install-deps.sh)" >&2; exit 2; }

socket="orbikon-bytes-$$"
work="$(mktemp -d)"
tmux_() { tmux -L "$socket" "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

{
  echo 'echo $$ > "$(dirname "$0")/pid"'
  if [ "$model" = 1 ]; then
    echo "exec '$build/bench/bench_terminalFrames' --stream $((seconds + settle + 2))"
  else
    echo "exec '$build/src/orbikon' --terminal=symbols --dir '$build/demo-station' --clock '2018-01-21 12:00:00'"
  fi
} > "$work/run.sh"
tmux_ -f /dev/null new-session -d -s m -x 80 -y 25 "sh $work/run.sh; sleep 3600"
tmux_ pipe-pane -t m -o "cat >> $work/bytes"
for _ in $(seq 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
pid="$(cat "$work/pid")"
sleep 1
if [ "$model" = 0 ]; then
  for k in $keys; do tmux_ send-keys -t m "$k"; sleep 0.5; done
fi
sleep "$settle"

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
size() { stat -c %s "$work/bytes" 2>/dev/null || echo 0; }
b0="$(size)"; t0="$(ticks)"
sleep "$seconds"
b1="$(size)"; t1="$(ticks)"
hz="$(getconf CLK_TCK)"

echo "screen measured:"
tmux_ capture-pane -p -t m | sed 's/^/  | /'
awk -v b="$((b1 - b0))" -v t="$((t1 - t0))" -v s="$seconds" -v hz="$hz" -v first="$b0" 'BEGIN {
  printf "bytes before measuring: %d\n", first
  printf "bytes sent: %.1f bytes/s over %d s (target < 2048)\n", b / s, s
  printf "cpu: %.2f %% of one core (target <= 2 %%)\n", t / hz / s * 100
}'
