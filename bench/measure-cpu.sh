#!/usr/bin/env bash
# CPU share of real-time tracking, every front-end over the same minute: headless
# (no front-end, the real clock), the window under Xvfb and the terminal in a tmux
# pane of 80x25 (with the bytes a second sent to it). Each tracks the demo
# station's first pair, started with parameters "s" "" "1" and station 1 taken
# without asking. Where Debian's gpredict is installed it tracks one satellite
# (AO-7, its default refresh) under the same Xvfb beside them, its clock set to
# the demo's date when faketime is installed too, and each figure is also given
# as a ratio to gpredict's; both come from the [bench] list of
# scripts/packages.txt, installed here. The window's output follows
# ORBIKON_WINDOW_OUTPUT as in any run. Usage: bench/measure-cpu.sh [SECONDS]
# (default 60).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORBIKON_BUILD_DIR:-$root/build}"
seconds="${1:-60}"
settle=10 # the start-up and the first pass search
"$root/scripts/install-deps.sh"
# The peer is welcome, not required: without it (no mirror at hand) the front-ends
# are measured alone.
"$root/scripts/install-deps.sh" bench || echo "the [bench] packages of scripts/packages.txt could not be installed"
cmake --build "$build" -j"$(nproc)" --target orbikon orbikon-data demo_station bench_realTimeCpu >/dev/null
command -v tmux >/dev/null || { echo "tmux is not installed (scripts/install-deps.sh)" >&2; exit 2; }

work="$(mktemp -d)"
socket="orbikon-cpu-$$"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

station="$work/station"
# shellcheck source=bench/auto-station.sh
. "$root/bench/auto-station.sh"
autoStation "$build" "$station"
clock="2018-01-21 12:00:00"
program=("$build/src/orbikon" --dir "$station" --clock "$clock" s "" 1)

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz="$(getconf CLK_TCK)"

# One X server for the window and gpredict.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

SDL_AUDIODRIVER=dummy "${program[@]}" >/dev/null 2>&1 &
window=$!
pids+=("$window")

printf 'echo $$ > %q\nexec' "$work/terminal.pid" >"$work/terminal.sh"
printf ' %q' "${program[0]}" --terminal=symbols "${program[@]:1}" >>"$work/terminal.sh"
tmux -L "$socket" -f /dev/null new-session -d -s m -x 80 -y 25 "sh $work/terminal.sh; sleep 3600"
tmux -L "$socket" pipe-pane -t m -o "cat >> $work/bytes"
for _ in $(seq 50); do [ -s "$work/terminal.pid" ] && break; sleep 0.1; done
terminal="$(cat "$work/terminal.pid")"

gpredict=""
if command -v gpredict >/dev/null; then
  # A home of its own with one module of one satellite; the rest gpredict makes.
  mkdir -p "$work/home/.config/Gpredict/modules"
  printf '[GLOBAL]\nSATELLITES=7530;\n' >"$work/home/.config/Gpredict/modules/Amateur.mod"
  faked=()
  if command -v faketime >/dev/null; then
    faked=(faketime "$clock")
  else
    echo "faketime is not installed: gpredict runs on today's clock (scripts/install-deps.sh bench)"
  fi
  HOME="$work/home" "${faked[@]}" gpredict >/dev/null 2>&1 &
  launcher=$!
  pids+=("$launcher")
  # faketime runs gpredict as its child.
  sleep 1
  gpredict="$(pgrep -P "$launcher" -x gpredict || echo "$launcher")"
else
  echo "gpredict is not installed: measured without it (scripts/install-deps.sh bench)"
fi

# Headless measures itself from its first tracking pass after the first search.
"$build/bench/bench_realTimeCpu" "$seconds" "$station" >"$work/headless" &
headless=$!
sleep "$settle"

size() { stat -c %s "$work/bytes" 2>/dev/null || echo 0; }
w0="$(ticks "$window")"
t0="$(ticks "$terminal")"
b0="$(size)"
[ -n "$gpredict" ] && g0="$(ticks "$gpredict")"
sleep "$seconds"
w1="$(ticks "$window")"
t1="$(ticks "$terminal")"
b1="$(size)"
[ -n "$gpredict" ] && g1="$(ticks "$gpredict")"
wait "$headless"

echo "the terminal's screen at the end:"
tmux -L "$socket" capture-pane -p -t m | sed 's/^/  | /'
h="$(sed -n 's/.*= \([0-9.]*\) % of one core.*/\1/p' "$work/headless")"
cat "$work/headless"
echo "window output: ${ORBIKON_WINDOW_OUTPUT:-auto} (ORBIKON_WINDOW_OUTPUT)"
awk -v s="$seconds" -v hz="$hz" -v h="$h" -v w="$((w1 - w0))" -v t="$((t1 - t0))" \
  -v b="$((b1 - b0))" -v g="${g1:-0}" -v g0="${g0:-0}" -v have="${gpredict:+1}" 'BEGIN {
  gp = have ? 100 * (g - g0) / hz / s : 0
  printf "\n%-20s %8s %14s\n", "front-end", "% core", have ? "x gpredict" : ""
  row("headless", h)
  row("window (Xvfb)", 100 * w / hz / s)
  row("terminal (tmux)", 100 * t / hz / s)
  if (have) row("gpredict", gp)
  printf "\nterminal: %.1f bytes a second over %d s (target < 100)\n", b / s, s
}
function row(name, v) {
  if (have && gp > 0) printf "%-20s %8.2f %14.2f\n", name, v, v / gp
  else printf "%-20s %8.2f\n", name, v
}'
