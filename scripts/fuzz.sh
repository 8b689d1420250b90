#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build directory, makes
# each target's seed corpus from the demo station and the shared data, and runs
# every target (or those named) for SECONDS each. A crash stops the run with its
# input under build-fuzz/artifacts/; copy it into fuzz/seeds/TARGET/ to keep it
# as a regression case.
#   scripts/fuzz.sh SECONDS [TARGET...]     FUZZ_JOBS=N runs N processes per target
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}"
shift
build="${ORBIKON_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${FUZZ_JOBS:-1}"
"$root/scripts/install-deps.sh"
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBIKON_FUZZ=ON \
  -DORBIKON_SDL=OFF -DORBIKON_BENCH=OFF > "$build/configure.log" 2>&1 || {
  cat "$build/configure.log"
  exit 1
}
cmake --build "$build" -j"$(nproc)" --target fuzzers demo_station

record_sizes=(ElementRecord:78:RADAT.SAT TrackerConfig:39:TRCFG.DTA StationRecord:34:ZOZ.DTA
  PairRecord:30:SATSEL.DTA FrequencyRecord:41:FREQSAT.DTA ModeScheduleRecord:789:MODESAT.DTA
  AzCalibrationRecord:38:ANTACTRL.DTA ElCalibrationRecord:26:ANTECTRL.DTA MapRun:8:KARPISTE.DTA
  LocSatsRecord:22:)
station="$build/demo-station"
corpus="$build/corpus"
# The shared data, or the copies the repository keeps of it.
shared=/work/shared/data
tle="$shared/amateur-2018-01.tle"
[ -f "$tle" ] || tle="$root/tests/tools/data/amateur-2018-01.tle"
land="$shared/land-110m.json"
[ -f "$land" ] || land="$root/tools/data/land/land-110m.json"

# Splits a file into records of a size, at most limit of them, as seeds.
split_records() {
  local file=$1 size=$2 out=$3 limit=${4:-64}
  [ -f "$file" ] || return 0
  local n=$(($(stat -c %s "$file") / size))
  [ "$n" -gt "$limit" ] && n=$limit
  for ((i = 0; i < n; i++)); do
    dd if="$file" of="$out/$(basename "$file").$i" bs="$size" skip="$i" count=1 status=none
  done
}

# Three-line sets of a TLE file, a few per seed.
split_tle() {
  local file=$1 out=$2
  [ -f "$file" ] || return 0
  split -l 9 -d -a 3 "$file" "$out/$(basename "$file")."
}

make_seeds() {
  local t=$1 dir="$corpus/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  [ -d "$root/fuzz/seeds/$t" ] && cp -r "$root/fuzz/seeds/$t/." "$dir/"
  for entry in "${record_sizes[@]}"; do
    IFS=: read -r name size file <<< "$entry"
    [ "$name" = "$t" ] && [ -n "$file" ] && split_records "$station/$file" "$size" "$dir"
  done
  case $t in
    Real48)
      for f in "$station"/*.DTA "$station"/RADAT.SAT; do split_records "$f" 6 "$dir" 40; done ;;
    Dump)
      local k=0
      for f in RADAT.SAT TRCFG.DTA ZOZ.DTA SATSEL.DTA FREQSAT.DTA MODESAT.DTA ANTACTRL.DTA ANTECTRL.DTA KARPISTE.DTA; do
        { printf "\\$(printf %03o "$k")"; cat "$station/$f"; } > "$dir/$f"
        k=$((k + 1))
      done ;;
    ElementImport)
      split_tle "$root/demo/amateur.tle" "$dir"
      split_tle "$tle" "$dir" ;;
    StationDescription)
      cp "$root/demo/station.toml" "$dir/" ;;
    TopoJsonMap)
      cp "$land" "$dir/" ;;
    LocTable)
      # The demo's tables, paged through: PgDn, Down, then Up.
      for f in "$station"/*.LOC; do
        [ -f "$f" ] && { printf '\006\000\121\000\120\000\110'; head -c 12000 "$f"; } > "$dir/$(basename "$f")"
      done ;;
    HeadlessScript)
      for f in "$root"/tests/scenarios/preamble/*.script; do cp "$f" "$dir/"; done ;;
    RigScriptLine)
      cp "$root"/demo/*com.dta "$dir/" ;;
    PassesRecord | ElementPreparation)
      split_records "$station/RADAT.SAT" 78 "$dir" 20
      for f in "$dir"/RADAT.SAT.*; do printf '\xd5\x91\x02\x00\x14\x0c' >> "$f"; done ;;
  esac
}

max_len() {
  case $1 in
    TopoJsonMap) echo 65536 ;;
    ElementImport | StationDescription | Dump | LocTable) echo 16384 ;;
    HeadlessScript | FetchCache) echo 4096 ;;
    *) echo 1024 ;;
  esac
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi
mkdir -p "$build/artifacts" "$build/logs"
status=0
for t in "${targets[@]}"; do
  make_seeds "$t"
  work="$build/work/$t"
  mkdir -p "$work"
  log="$build/logs/$t.log"
  args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len="$(max_len "$t")"
    -artifact_prefix="$build/artifacts/$t-" -print_final_stats=1)
  rm -f "$build/logs"/fuzz-*.log
  [ "$jobs" -gt 1 ] && args+=(-jobs="$jobs" -workers="$jobs")
  if (cd "$build/logs" && "$build/fuzz/fuzz_$t" "${args[@]}" "$work" "$corpus/$t" > "$log" 2>&1); then
    logs=("$log")
    [ "$jobs" -gt 1 ] && logs=("$build/logs"/fuzz-*.log)
    runs=$(awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}' "${logs[@]}")
    echo "fuzz $t: ok, $runs executions in ${seconds}s"
  else
    echo "fuzz $t: FAILED (see $log)"
    tail -40 "$log"
    status=1
  fi
done
exit $status
