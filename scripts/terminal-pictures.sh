#!/usr/bin/env bash
# Pictures of the terminal front-end for docs/running.md: tmux panes of 80x25
# captured as text and, with their colours, as HTML pages in docs/pictures/.
# Needs a build (build/ or ORBIKON_BUILD_DIR) with the demo station.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORBIKON_BUILD_DIR:-$root/build}"
out="$root/docs/pictures"
mkdir -p "$out"
socket="orbikon-pictures-$$"
tmux_() { tmux -L "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true' EXIT

# The capture with its colours as an HTML page: SGR colours to spans.
to_html() {
  python3 - "$1" "$2" <<'PY'
import html, re, sys
pc = ["#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
      "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"]
text = open(sys.argv[1], encoding="utf-8").read()
fg, bg, bold = 7, 0, False
parts = []
for piece in re.split(r"(\x1b\[[0-9;]*m)", text):
    m = re.fullmatch(r"\x1b\[([0-9;]*)m", piece)
    if m:
        codes = [int(c) if c else 0 for c in m.group(1).split(";")]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0: fg, bg, bold = 7, 0, False
            elif c == 1: bold = True
            elif c == 22: bold = False
            elif 30 <= c <= 37: fg = c - 30
            elif c == 39: fg = 7
            elif 40 <= c <= 47: bg = c - 40
            elif c == 49: bg = 0
            elif 90 <= c <= 97: fg = c - 90 + 8
            elif 100 <= c <= 107: bg = c - 100 + 8
            elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                if codes[i + 2] < 16:
                    if c == 38: fg = codes[i + 2]
                    else: bg = codes[i + 2]
                i += 2
            i += 1
        continue
    if piece:
        f = fg + 8 if bold and fg < 8 else fg
        parts.append('<span style="color:%s;background:%s">%s</span>' % (pc[f], pc[bg], html.escape(piece)))
page = ('<!DOCTYPE html><meta charset="utf-8"><title>%s</title>'
        '<pre style="background:#000;line-height:1;font-size:16px;'
        'font-family:\'DejaVu Sans Mono\',monospace;display:inline-block">%s</pre>\n'
        % (html.escape(sys.argv[2].rsplit("/", 1)[-1]), "".join(parts)))
open(sys.argv[2], "w", encoding="utf-8").write(page)
PY
}

capture() {
  tmux_ capture-pane -p -t p > "$out/$1.txt"
  tmux_ capture-pane -p -e -t p > "$out/$1.ansi"
  to_html "$out/$1.ansi" "$out/$1.html"
  rm "$out/$1.ansi"
}

# Text mode: the banner and the test question of the demo station's start-up.
tmux_ -f /dev/null new-session -d -s p -x 80 -y 25 \
  "'$build/src/orbikon' --terminal --dir '$build/demo-station' --clock '2018-01-21 12:00:00'; sleep 60"
sleep 3; tmux_ send-keys -t p 1 Enter; sleep 0.5; tmux_ send-keys -t p k; sleep 1
capture terminal-text
tmux_ kill-server

# Symbols: the map screen of the terminal benchmark.
tmux_ -f /dev/null new-session -d -s p -x 80 -y 25 "'$build/bench/bench_terminalFrames' --stream 3; sleep 60"
sleep 2
capture terminal-symbols
echo "pictures written to $out"
