#!/usr/bin/env bash
# The Debian package of this build: made by CPack, unpacked into a scratch root
# with dpkg -x, its programs run from there (the tracker on its installed demo
# station, headless), and both manual pages rendered by man.
#   deb.sh BUILD_DIR SCRATCH_DIR LIBRARY...   (the libraries Depends must name)
set -euo pipefail
build="$1"
scratch="$2"
shift 2
rm -rf "$scratch"
mkdir -p "$scratch/tmp"
fail() {
  echo "FAIL: $*"
  exit 1
}
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
deb="$(ls "$scratch"/out/orbikon_*.deb)"
depends="$(dpkg-deb --field "$deb" Depends)"
for lib in "$@"; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
dpkg -x "$deb" "$scratch/root"
usr="$scratch/root/usr"
"$usr/bin/orbikon" --version | grep -qx 'orbikon [0-9.]*' || fail "orbikon --version"
"$usr/bin/orbikon-data" --help | grep -q 'station' || fail "orbikon-data --help"
for page in orbikon orbikon-data; do
  text="$(man --warnings -l "$usr/share/man/man1/$page.1" 2>"$scratch/$page.warnings")"
  [ ! -s "$scratch/$page.warnings" ] || { cat "$scratch/$page.warnings"; fail "man $page"; }
  [[ "$text" == *"NAME"*"$page"*"SYNOPSIS"* ]] || fail "man $page shows no NAME"
done
[ -f "$scratch/root/usr/share/applications/orbikon.desktop" ] || fail "no desktop file"
[ -f "$scratch/root/usr/share/doc/orbikon/data-tool.md" ] || fail "no documentation"

# The installed demo station, found from the installed program alone.
cat >"$scratch/demo.script" <<'S'
until "Valinta ?" 5000
line 1
until "k/e ?" 3000
type e
until "satelliitti * no ?" 100
line 3
until "QRX !" 5000
wait 3000
text tracking.txt
key F10
S
(cd "$scratch" && TMPDIR="$scratch/tmp" "$usr/bin/orbikon" --demo --headless --script demo.script s) ||
  fail "orbikon --demo"
grep -q "ISS" "$scratch/tracking.txt" || fail "the demo tracks no ISS"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "the demo's copy is left behind"
# The installed description names the installed land polygons and, with them
# found in the scratch root, writes the demo's files again.
grep -qx 'land = "/usr/share/orbikon/land-110m.json".*' "$usr/share/orbikon/station.toml" ||
  fail "the installed description names no installed land file"
mkdir "$scratch/station"
sed "s|^land = \"/usr|land = \"$usr|" "$usr/share/orbikon/station.toml" >"$scratch/station.toml"
"$usr/bin/orbikon-data" station --dir "$scratch/station" --tle "$usr/share/orbikon/amateur.tle" \
  "$scratch/station.toml" >/dev/null || fail "orbikon-data station"
for f in "$scratch/station"/*; do
  cmp -s "$f" "$usr/share/orbikon/demo-station/$(basename "$f")" || fail "$(basename "$f") differs"
done
echo "ok: $(basename "$deb")"
