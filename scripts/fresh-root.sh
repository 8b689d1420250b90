#!/usr/bin/env bash
# A newcomer's machine: a fresh minimal Debian 12 (debootstrap --variant=minbase)
# with a clean copy of the tree and nothing installed by hand, where the README's
# commands must pass as they stand, with no display and no terminal:
#   scripts/demo.sh without arguments says what to run instead, and with a short
#   headless script builds and reaches live tracking; scripts/test.sh; demo.sh
#   in a terminal (tmux) reaches live tracking;
#   scripts/package.sh; then, in a second fresh root, apt installs the package
#   and the installed orbikon prints its version and tracks its demo headless,
#   and the README's own station is written from the installed example.
# Every step runs to the end; each failure names its command and shows the last
# lines of its output, and the exit code is 1 if any failed.
#   scripts/fresh-root.sh [TREE.tar]     (as root; default: git archive of HEAD)
# ORBIKON_FRESH_BASE=FILE keeps the debootstrapped base as a tarball in FILE and
# takes it from there when it exists; ORBIKON_FRESH_DIR is where the roots go.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
tree="${1:-}"
[ "$(id -u)" -eq 0 ] || { echo "fresh-root.sh: needs root (debootstrap, chroot, mount)" >&2; exit 2; }
[ -z "$tree" ] || [ -f "$tree" ] || { echo "fresh-root.sh: no tree archive '$tree'" >&2; exit 2; }

mkdir -p "${ORBIKON_FRESH_DIR:-/var/tmp}"
dir="$(mktemp -d "${ORBIKON_FRESH_DIR:-/var/tmp}/orbikon-fresh.XXXXXX")"
base_tar="${ORBIKON_FRESH_BASE:-$dir/base.tar}"
step_pid=""
failed=()

mounts_under() {
  awk -v d="$1/" 'index($5, d) == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

# Ends what a step left running, undoes every mount below the work directory
# (deepest first), and deletes the directory only when no mount is left in it.
cleanup() {
  local rc=$? m
  trap - EXIT INT TERM HUP
  if [ -n "$step_pid" ]; then
    kill -TERM -- "-$step_pid" 2>/dev/null || kill -TERM "$step_pid" 2>/dev/null || true
    sleep 2
    kill -KILL -- "-$step_pid" 2>/dev/null || true
    wait "$step_pid" 2>/dev/null || true
  fi
  for m in $(mounts_under "$dir"); do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || echo "fresh-root.sh: cannot unmount $m" >&2
  done
  if [ -n "$(mounts_under "$dir")" ]; then
    echo "fresh-root.sh: mounts are left below $dir; it is not deleted" >&2
    rc=1
  else
    rm -rf --one-file-system "$dir"
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The mirror of the machine's own Debian sources (deb822 or one-line form).
mirror() {
  local m
  m="$(awk '/^URIs:/ && $2 ~ /debian\/?$/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)"
  [ -n "$m" ] || m="$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list \
    /etc/apt/sources.list.d/*.list 2>/dev/null || true)"
  echo "${m:-http://deb.debian.org/debian}"
}

# Runs a logged command on the host; a failure shows its last lines and ends the run.
host() {
  local what=$1 log="$dir/$2.log"
  shift 2
  if ! "$@" >"$log" 2>&1; then
    echo "fresh root: FAILED  $what; its last lines:"
    tail -n 30 "$log" | sed 's/^/  | /'
    return 1
  fi
}

make_base() {
  [ -s "$base_tar" ] && return 0
  command -v debootstrap >/dev/null ||
    host "apt-get install debootstrap" apt-debootstrap env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq -o Acquire::Retries=3 debootstrap
  local start=$SECONDS m target="$dir/base"
  m="$(mirror)"
  # A hiccup of the mirror is not the tree's fault: debootstrap gets a second try.
  if ! debootstrap --variant=minbase bookworm "$target" "$m" >"$dir/debootstrap.log" 2>&1; then
    echo "fresh root: debootstrap failed once (last line: $(tail -n 1 "$dir/debootstrap.log")); again"
    for t in $(mounts_under "$target"); do umount "$t"; done
    [ -z "$(mounts_under "$target")" ] && rm -rf --one-file-system "$target"
    host "debootstrap --variant=minbase bookworm $target $m" debootstrap \
      debootstrap --variant=minbase bookworm "$target" "$m"
  fi
  # The machine's Debian sources (updates and security too), apt retrying on hiccups.
  rm -f "$target/etc/apt/sources.list"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    grep -qE '^URIs:.*debian' "$f" && cp "$f" "$target/etc/apt/sources.list.d/"
  done
  [ -n "$(ls "$target/etc/apt/sources.list.d/")" ] ||
    echo "deb $m bookworm main" >"$target/etc/apt/sources.list"
  echo 'Acquire::Retries "3";' >"$target/etc/apt/apt.conf.d/80retries"
  mkdir -p "$(dirname "$base_tar")"
  tar -C "$target" -cf "$base_tar" .
  rm -rf --one-file-system "$target"
  echo "fresh root: base made with debootstrap from $m ($((SECONDS - start))s)"
}

# A fresh root from the base, with the machine's name service and the devices
# bound in as on a real machine.
make_root() {
  local root="$dir/$1"
  mkdir -p "$root"
  tar -C "$root" -xf "$base_tar"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  mount --bind /proc "$root/proc"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  if mountpoint -q /dev/shm; then mount --bind /dev/shm "$root/dev/shm"; fi
}

# Runs COMMAND in a root as its root user with a clean environment, no terminal
# and no display, for at most MINUTES; prints how the step NAME went and how long
# it took.
step() {
  local root="$dir/$1" minutes=$2 name=$3 cmd=$4 start=$SECONDS rc=0 log
  steps+=("$name")
  log="$dir/logs/$(printf '%02d' "${#steps[@]}").log"
  mkdir -p "$dir/logs"
  echo "fresh root: $name"
  setsid timeout -k 30 "$((minutes * 60))" chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin CI="${CI:-true}" \
    DEBIAN_FRONTEND=noninteractive /bin/bash -c "cd /root/orbikon 2>/dev/null || cd /root; $cmd" \
    </dev/null >"$log" 2>&1 &
  step_pid=$!
  wait "$step_pid" || rc=$?
  step_pid=""
  local took=$((SECONDS - start))
  times+=("$(printf '%5ds  %s' "$took" "$name")")
  if [ "$rc" -eq 0 ]; then
    echo "fresh root: ok      $name  (${took}s)"
    return 0
  fi
  [ "$rc" -eq 124 ] && rc="timed out after $minutes min"
  echo "fresh root: FAILED  $name  (exit $rc after ${took}s); its last lines:"
  tail -n 30 "$log" | sed 's/^/  | /'
  failed+=("$name")
  return 1
}

steps=()
times=()
total=$SECONDS
make_base

make_root build
mkdir -p "$dir/build/root/orbikon"
if [ -n "$tree" ]; then
  tar -C "$dir/build/root/orbikon" -xf "$tree"
else
  git -C "$repo" archive --format=tar HEAD | tar -C "$dir/build/root/orbikon" -xf -
fi
# Reaches live tracking of ISS alone, with the scenario tests' start-up answers,
# and leaves it with F10.
cp -r "$dir/build/root/orbikon/tests/scenarios/preamble" "$dir/build/root/"
cat >"$dir/build/root/demo.script" <<'EOF'
source preamble/iss.script
until "Kierros" 10000
wait 2000
text /root/demo-screen.txt
key F10
EOF

step build 1 "scripts/demo.sh, with no display and no terminal" \
  'out="$(scripts/demo.sh 2>&1)" && exit 1; echo "$out"; grep -q "scripts/demo.sh --headless" <<<"$out"' || true
step build 25 "scripts/demo.sh --headless --script demo.script s" \
  'scripts/demo.sh --headless --script /root/demo.script s && grep -q Kierros /root/demo-screen.txt' || true
step build 40 scripts/test.sh scripts/test.sh || true
# In a terminal without a display, as over ssh (tmux comes with the test list).
step build 5 "scripts/demo.sh in tmux reaches live tracking" \
  'tmux new-session -d -s demo -x 80 -y 25 scripts/demo.sh
   for _ in $(seq 120); do
     sleep 1; tmux capture-pane -p -t demo | grep -q Kierros && { tmux kill-server; exit 0; }
   done
   tmux capture-pane -p -t demo; tmux kill-server; exit 1' || true
step build 20 scripts/package.sh scripts/package.sh || true

make_root installed
mkdir -p "$dir/installed/root/orbikon"
if cp "$dir"/build/root/orbikon/build-package/orbikon_*.deb "$dir/installed/root/orbikon/" 2>/dev/null; then
  cp -r "$dir/build/root/demo.script" "$dir/build/root/preamble" "$dir/installed/root/"
  step installed 15 "apt install ./orbikon_*.deb" \
    'apt-get update -qq && apt-get install -y -qq --no-install-recommends ./orbikon_*.deb' || true
  step installed 1 "orbikon --version" 'orbikon --version && dpkg -s ca-certificates >/dev/null' || true
  step installed 2 "orbikon --demo --headless --script demo.script s" \
    'orbikon --demo --headless --script /root/demo.script s && grep -q Kierros /root/demo-screen.txt' || true
  # The README's own station from the installed example, its sets from the
  # installed file in place of a download: not one warning.
  step installed 2 "the README's own station, without a warning" \
    'mkdir -p ~/station && cd ~/station &&
     cp /usr/share/orbikon/station.toml /usr/share/orbikon/SO-50com.dta . &&
     orbikon-data station --tle /usr/share/orbikon/amateur.tle station.toml 2>warnings
     rc=$?; cat warnings; [ "$rc" -eq 0 ] && [ ! -s warnings ]' || true
else
  echo "fresh root: FAILED  no build-package/orbikon_*.deb to install"
  failed+=("apt install ./orbikon_*.deb")
fi

echo "fresh root: the steps' times (total $((SECONDS - total))s):"
printf '  %s\n' "${times[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fresh root: ${#failed[@]} failed:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "fresh root: every step passed"
