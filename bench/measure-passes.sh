#!/usr/bin/env bash
# The data tool against its floor, as whole processes timed in turn: an empty C
# program against "orbikon-data --help", and bench/passes-reference.c (the same
# pass search printing the same CSV, in plain C) against "orbikon-data passes
# --csv" over 1, 30 and 365 days of ISS passes over Helsinki, with each one's
# peak RSS. Each figure is the median CPU time (user + system) of RUNS runs,
# the commands taken in turn so that a load on the machine falls on both.
# BEFORE=PATH adds another orbikon-data (an older build) beside them.
# Usage: bench/measure-passes.sh [RUNS] (default 40).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORBIKON_BUILD_DIR:-$root/build}"
runs="${1:-40}"
command -v /usr/bin/time >/dev/null || "$root/scripts/install-deps.sh" bench
cmake --build "$build" --target orbikon-data demo_station >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
cc -O2 -o "$work/empty" "$work/empty.c"
cc -O2 -o "$work/reference" "$root/bench/passes-reference.c" -lm
elements="$build/demo-station/RADAT.SAT"
start="2018-01-21 00:00:00"
for days in 1 30 365; do
  "$work/reference" "$elements" ISS 60.17 24.94 0 "$start" "$days" >"$work/reference-$days.csv"
  "$build/tools/orbikon-data" passes --elements "$elements" --satellite ISS \
    --station 60.17,24.94,0 --start "$start" --days "$days" --csv >"$work/tool-$days.csv"
  cmp -s "$work/reference-$days.csv" "$work/tool-$days.csv" ||
    { echo "the reference's CSV of $days days differs from the tool's" >&2; exit 1; }
done
python3 - "$runs" "$work" "$build/tools/orbikon-data" "$elements" "$start" "${BEFORE:-}" <<'PY'
import os, statistics, subprocess, sys
runs, work, tool, elements, start, before = int(sys.argv[1]), *sys.argv[2:]
tools = [("after", tool)] + ([("before", before)] if before else [])

def passes(t, days):
    return [t, "passes", "--elements", elements, "--satellite", "ISS", "--station",
            "60.17,24.94,0", "--start", start, "--days", str(days), "--csv"]

def reference(days):
    return [work + "/reference", elements, "ISS", "60.17", "24.94", "0", start, str(days)]

rows = [("--help", [(n, [t, "--help"]) for n, t in tools], [work + "/empty"])]
for days in (1, 30, 365):
    rows.append(("passes --days %d" % days, [(n, passes(t, days)) for n, t in tools],
                 reference(days)))
null = os.open(os.devnull, os.O_WRONLY)

def once(argv):
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)])
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(argv))
    return (usage.ru_utime + usage.ru_stime) * 1000

def peak_mb(argv):
    # Measured apart: a spawned child's own rusage may include the spawner's pages.
    out = work + "/rss"
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out, "--"] + argv, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        return int(f.read().split()[-1]) / 1024

print("%-18s %-7s %10s %9s %10s %9s %7s" % ("command", "build", "tool ms", "RSS MB", "floor ms",
                                             "RSS MB", "ratio"))
for name, commands, floor in rows:
    figures = {n: [] for n, _ in commands}
    floors = []
    for _ in range(runs):
        floors.append(once(floor))
        for n, argv in commands:
            figures[n].append(once(argv))
    f_ms = statistics.median(floors)
    f_rss = peak_mb(floor)
    for n, argv in commands:
        ms = statistics.median(figures[n])
        rss = peak_mb(argv)
        print("%-18s %-7s %10.2f %9.1f %10.2f %9.1f %7.2f" % (name, n, ms, rss, f_ms, f_rss,
                                                              ms / f_ms if f_ms else 0))
PY
