#!/usr/bin/env bash
# Installs the Debian packages of the lists of packages.txt that are missing:
#   scripts/install-deps.sh [build|run|test|bench]...   (build run test without arguments)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
lists=("$@")
[ ${#lists[@]} -eq 0 ] && lists=(build run test)
for l in "${lists[@]}"; do
  case "$l" in build | run | test | bench) ;; *) echo "install-deps.sh: no list '$l' (build, run, test, bench)" >&2; exit 2 ;; esac
done
mapfile -t wanted < <(awk -v lists=" ${lists[*]} " '
  /^[[:space:]]*(#|$)/ { next }
  /^\[/ { gsub(/[][[:space:]]/, ""); taking = index(lists, " " $0 " ") > 0; next }
  taking { print $1 }' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
