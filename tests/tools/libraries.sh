#!/usr/bin/env bash
# The data tool loads the network library only for a download: a pass table runs
# without libcurl mapped, while fetch opens it (here against a closed port of
# 127.0.0.1, which it reports in one line).
#   libraries.sh ORBIKON_DATA DEMO_STATION SCRATCH_DIR
set -euo pipefail
tool="$1"
station="$2"
scratch="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
fail() {
  echo "FAIL: $*"
  exit 1
}
! ldd "$tool" | grep -q libcurl || fail "orbikon-data is linked with libcurl: $(ldd "$tool")"
loaded="$(LD_DEBUG=libs "$tool" passes --elements "$station/RADAT.SAT" --satellite ISS \
  --station 60.17,24.94,0 --start "2018-01-21 00:00:00" --days 1 --csv 2>&1 >/dev/null)"
grep -q "calling init: .*libc\.so" <<<"$loaded" || fail "LD_DEBUG shows no library: $loaded"
! grep -q "libcurl" <<<"$loaded" || fail "passes loads libcurl: $(grep libcurl <<<"$loaded")"
set +e
loaded="$(LD_DEBUG=libs "$tool" fetch --url https://127.0.0.1:9/sets.tle --timeout 5 \
  --dir "$scratch" 2>&1 >/dev/null)"
set -e
grep -q "calling init: .*libcurl\.so\.4" <<<"$loaded" || fail "fetch does not open libcurl"
echo "passes without libcurl, fetch with it"
