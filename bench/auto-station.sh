# Sourced by the measure scripts: autoStation BUILD DIR makes DIR a copy of the
# build's demo station that takes its first station without asking.
autoStation() {
  mkdir "$2"
  cp "$1"/demo-station/* "$2"/
  printf '[modes]\nautoStation = true\n' >"$2/auto.toml"
  "$1/tools/orbikon-data" modes --dir "$2" "$2/auto.toml" >/dev/null
}
