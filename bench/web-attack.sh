#!/usr/bin/env bash
# The web view under attack, run against this build and, given one, another
# build's program for comparison: each attack of bench_webAttack (sockets held
# from 127.0.0.2) against the program tracking the demo station in real time on
# the terminal front-end in tmux, with /status.json timed from 127.0.0.1; then
# F10 typed while 20 dripping and 100 idle sockets are held, and the time until
# the process has ended. Usage: bench/web-attack.sh [OTHER_PROGRAM]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORBIKON_BUILD_DIR:-$root/build}"
other="${1:-}"
cmake --build "$build" -j6 --target orbikon orbikon-data demo_station bench_webAttack >/dev/null
command -v tmux >/dev/null || { echo "tmux is not installed (scripts/install-deps.sh)" >&2; exit 2; }
attack="$build/bench/bench_webAttack"

work="$(mktemp -d)"
socket="orbikon-attack-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

station="$work/station"
# shellcheck source=bench/auto-station.sh
. "$root/bench/auto-station.sh"
autoStation "$build" "$station"

# Starts PROGRAM on PORT in a tmux pane; its PID in $pid once the port answers.
start() {
  local program="$1" port="$2"
  rm -f "$work/pid"
  printf 'echo $$ > %q\nexec %q --terminal=symbols --dir %q --clock %q --http 127.0.0.1:%d s "" 1\n' \
    "$work/pid" "$program" "$station" "2018-01-21 12:00:00" "$port" >"$work/run.sh"
  tmux -L "$socket" -f /dev/null new-session -d -s m -x 80 -y 25 "sh $work/run.sh"
  for _ in $(seq 300); do
    [ -s "$work/pid" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
  done
  pid="$(cat "$work/pid")"
  # Tracking, the pass searches of both satellites over: a search takes F10
  # only at its end.
  local status
  for _ in $(seq 900); do
    status="$( (exec 3<>"/dev/tcp/127.0.0.1/$port" &&
      printf 'GET /status.json HTTP/1.0\r\n\r\n' >&3 && cat <&3) 2>/dev/null || true)"
    case "$status" in
      *'"nextPasses":[{"aos":"'*) [[ "$status" != *'"aos":null'* ]] && break ;;
    esac
    sleep 0.2
  done
}

finish() {
  tmux -L "$socket" send-keys -t m F10
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null || true
  tmux -L "$socket" kill-server 2>/dev/null || true
}

measure() {
  local program="$1" label="$2" port
  echo "== $label: $program"
  for attacks in "drip:8" "idle:100" "drip:100" "stream:4 drip:4" "idle:1000"; do
    port=$((20000 + RANDOM % 20000))
    start "$program" "$port"
    # shellcheck disable=SC2086
    "$attack" "$port" 0 $attacks
    finish
  done
  port=$((20000 + RANDOM % 20000))
  start "$program" "$port"
  "$attack" "$port" 60 drip:20 idle:100 >/dev/null &
  local attacker=$!
  sleep 2
  local t0 t1
  t0="$(date +%s.%N)"
  tmux -L "$socket" send-keys -t m F10
  # Ended once it has exited, whenever tmux reaps it.
  while [ -e "/proc/$pid" ] && [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" != Z ]; do
    sleep 0.01
  done
  t1="$(date +%s.%N)"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%-28s process ended %.2f s after F10\n", "20 drip + 100 idle", b - a }'
  kill "$attacker" 2>/dev/null || true
  wait "$attacker" 2>/dev/null || true
  tmux -L "$socket" kill-server 2>/dev/null || true
}

[ -n "$other" ] && measure "$other" "other build"
measure "$build/src/orbikon" "this build"
