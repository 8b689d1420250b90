# Shared by the scenario scripts: $1 the orbikon program, $2 a scratch directory,
# $3 the demo station directory. Each scenario runs headless runs in the scratch
# directory and compares what they saved.
set -euo pipefail
orbikon="$1"
work="$2"
demo="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
expected="$here/expected"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
# The start-up answers the scripts source: preamble/quick.script and the others.
cp -r "$here/preamble" .
failures=0

# run NAME EXPECTED_CODE [orbikon arguments...]: runs the script NAME.script (written
# beforehand) and checks the exit code.
run() {
  local name="$1" want="$2"
  shift 2
  local code=0
  "$orbikon" --headless --script "$name.script" "$@" >"$name.out" 2>"$name.err" || code=$?
  if [ "$code" != "$want" ]; then
    echo "FAIL $name: exit code $code, expected $want"
    sed 's/^/  stderr: /' "$name.err"
    failures=$((failures + 1))
  fi
}

# same FILE GOLDEN: a saved screen equals the golden file under expected/.
same() {
  if ! diff -u "$expected/$2" "$1" >"$1.diff"; then
    echo "FAIL: $1 differs from expected/$2"
    cat "$1.diff"
    failures=$((failures + 1))
  fi
}

# has FILE TEXT: the saved screen holds TEXT.
has() {
  if ! grep -qF -- "$2" "$1"; then
    echo "FAIL: $1 lacks \"$2\""
    failures=$((failures + 1))
  fi
}

# lacks FILE TEXT
lacks() {
  if grep -qF -- "$2" "$1"; then
    echo "FAIL: $1 shows \"$2\""
    failures=$((failures + 1))
  fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed in $work"
    exit 1
  fi
  echo "all checks passed"
}
