#!/usr/bin/env bash
# Remakes the pictures of docs/tour.md with the headless runner on the demo
# station: each script below types what the tour tells the operator to type and
# saves the screen as PNG here. Run it after a change to any screen:
#   docs/tour/make-pictures.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${ORBIKON_BUILD_DIR:-$root/build}"
cmake --build "$build" -j"$(nproc)" --target orbikon orbikon-data demo_station >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$build"/demo-station/* "$work"/
# The information screen shows the element file's date: the demo's own.
touch -d "2018-01-21 08:00:00" "$work"/RADAT.SAT "$work"/*.LOC
cd "$work"

run() {  # run NAME [orbikon parameters...]: NAME.script from the here-document
  local name="$1"
  shift
  "$build/src/orbikon" --headless --script "$name.script" --clock "2018-01-21 12:00:00" \
    --dir "$work" "$@" >/dev/null 2>"$name.err" || { cat "$name.err" >&2; exit 1; }
}

# A full start: the information screen, the banner, test mode at 30 s a step,
# then two satellites, ISS and AO-91, followed for a while.
cat >start.script <<'S'
until "Valinta ?" 3000
png station.png
line 1
until "Jatkan k/e ?" 100
png information.png
type k
until "Ohjelman testaus k/e ?" 100
png banner.png
type k
until "Aika-askeleen" 100
line 30
until "Up/Down ohjaus" 100
png reference.png
key Space
until "k/e ?" 3000
type k
until "1. satelliitti" 100
png list.png
line 3
until "2. satelliitti" 100
line 5
until "QRX !" 5000
png search.png
wait 4000
png two-satellites.png
wait 120000
png two-satellites-later.png
key F10
S
run start
for p in station information banner reference list search two-satellites two-satellites-later; do
  cp "$p.png" "$here/$p.png"
done

# Real time, one satellite, then F5 for another one and F6 for a stored pair.
cat >keys.script <<'S'
until "Valinta ?" 3000
line 1
until "k/e ?" 3000
type e
until "no ?" 100
line 3
until "QRX !" 5000
wait 4000
png tracking.png
key F5
until "kierratys 0" 3000
png choice.png
line 5
until "QRX !" 5000
wait 3000
key F6
until "Pari no" 1000
png pairs.png
type v
until "QRX !" 20000
wait 3000
key F9
until "LOC" 1000
png viewer.png
line 0
until "Kierros" 10000
key F10
S
run keys s
for p in tracking choice pairs viewer; do cp "$p.png" "$here/$p.png"; done
# The same screens in English (--language en), beside the Finnish ones.
cat >english.script <<'S'
until "Choice ?" 3000
png en-station.png
line 1
until "Go on y/n ?" 100
png en-information.png
type y
until "Program test y/n ?" 100
png en-banner.png
type n
until "Up/Down control" 3000
key Space
until "y/n ?" 3000
type n
until "no ?" 100
png en-list.png
line 3
until "QRX !" 5000
wait 4000
png en-tracking.png
key F9
until "LOC" 1000
png en-viewer.png
line 0
until "Orbit" 10000
key F10
S
run english --language en
for p in station information banner list tracking viewer; do
  cp "en-$p.png" "$here/en-$p.png"
done
echo "pictures written to $here"
