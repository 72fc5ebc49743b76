#!/usr/bin/env bash
# Starts the program at the common screen sizes, with a window manager (when
# openbox is installed) and without, waits until its main window is up, shows
# every page of the property panel in turn and turns the mouse wheel over it
# (down, then up), opens a project with the key of the ribbon's recent-files
# tool, opens the Preference window, maximises the window with its title bar's
# button (under the window manager), closes the program and fails when the
# drawing library under the toolkit rejected a rectangle (a field, gauge or
# window of negative size) on standard error, or when the toolkit itself
# complained (a control given less room than it needs to draw, or a scrolled
# window moving a child it does not show, prints a Gtk-CRITICAL or
# Gtk-WARNING line).
# The pages are found on a screenshot (xwd) and clicked and scrolled with
# real pointer events (xdotool), as a user does.
# The program keeps its recent-files list and configure file beside the
# executable, so it runs from a copy of the executable's folder: the build
# folder is left as it was found.
# Each start has an X server of its own, which picks a free display itself,
# so several checks can run at once.
#   startup_stderr.sh <path of Morvalen4> [screen size ...]
set -u
exe=${1:?usage: startup_stderr.sh <Morvalen4> [WIDTHxHEIGHT ...]}
exe=$(readlink -f "$exe")
self=$(readlink -f "$0")
sizes=("1024x768" "1280x960" "1600x1000" "1920x1080")
if [ "${2:-}" != --one ] && [ $# -gt 1 ]; then sizes=("${@:2}"); fi
managers=(none)
if command -v openbox >/dev/null; then managers+=(openbox); else echo "openbox not installed: starts without a window manager only"; fi
for tool in xdotool xwd xwininfo xprop python3; do
  command -v $tool >/dev/null || { echo "$tool not installed: the window cannot be driven"; exit 1; }
done

# Prints "x y count": the left end and the row of the top edge of the
# property panel's page selector on a screenshot of the root window, and how
# many of its icons are wholly on screen. The selector frames each of its
# 36-pixel icons in one colour, 37 pixels apart, so its top edge is the
# longest horizontal run of that colour.
find_selector() {
  python3 - "$1" <<'PY'
import re, struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
size, width, height, order, bpp, line, colours = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
if bpp not in (24, 32):
    sys.exit(0)
step = bpp // 8
pixels = data[size + 12 * colours:]
# Byte offsets of red, green and blue in a pixel of 3 or 4 bytes.
at = (2, 1, 0) if order == 0 else ((1, 2, 3) if step == 4 else (0, 1, 2))
frame = (128, 128, 164)
def only(value):
    table = bytearray(256)
    table[value] = 1
    return bytes(table)
best = (0, 0, 0)  # length, x, y
for y in range(height):
    row = pixels[y * line:y * line + step * width]
    mask = -1
    for channel, value in zip(at, frame):
        mask &= int.from_bytes(row[channel::step].translate(only(value)), "big")
    hits = mask.to_bytes(width, "big")
    for run in re.finditer(b"\x01+", hits):
        if run.end() - run.start() > best[0]:
            best = (run.end() - run.start(), run.start(), y)
length, x, y = best
if length >= 37:
    print(x, y, min(8, (length - 1) // 37))
PY
}

# Shows each page of the property panel and scrolls it with the wheel;
# writes how many pages it scrolled into "$1".
scroll_pages() {
  local report=$1 shot
  shot=$(mktemp)
  local found=""
  # A loaded machine may paint the panel late: a few tries.
  for _ in 1 2 3 4 5; do
    xwd -root -silent >"$shot" 2>/dev/null
    found=$(find_selector "$shot")
    [ -n "$found" ] && break
    sleep 2
  done
  rm -f "$shot"
  local scrolled=0
  if [ -n "$found" ]; then
    local x y count
    read -r x y count <<<"$found"
    for ((i = 0; i < count; ++i)); do
      xdotool mousemove $((x + 37 * i + 19)) $((y + 19))
      sleep 0.3
      xdotool click 1
      sleep 0.5
      # Over the labels at the left of the page, below the selector: a
      # label takes no wheel of its own, so the page scrolls.
      # The pointer enters the page before the wheel turns, or the toolkit
      # may not send the wheel to it.
      xdotool mousemove $((x + 12)) $((y + 140))
      sleep 0.3
      xdotool mousemove $((x + 13)) $((y + 141))
      sleep 0.3
      xdotool click --repeat 12 --delay 60 5
      sleep 0.2
      xdotool click --repeat 12 --delay 60 4
      sleep 0.3
      scrolled=$((scrolled + 1))
    done
  fi
  echo "$scrolled" >"$report"
}

# The main window: its title begins with the program's name and version.
main_window() {
  xdotool search --onlyvisible --name "^\*?Morvalen4 ver" 2>/dev/null | head -1
}

# Prints "x y" of the main window's client area on the screen.
client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'
}

# Gives the main window the keyboard: through the window manager when there
# is one, else directly.
focus_main() {
  local manager=$1 window=$2
  if [ "$manager" = openbox ]; then
    xdotool windowactivate --sync "$window" 2>/dev/null
  else
    xdotool windowfocus --sync "$window" 2>/dev/null
  fi
  sleep 0.3
}

# Waits (at most about 2 min, for a loaded machine) until the command succeeds.
wait_for() {
  for _ in $(seq 1 600); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
title_names() { xdotool getwindowname "$1" 2>/dev/null | grep -qF "$2"; }
preference_shown() { xdotool search --onlyvisible --name "^Preference$" >/dev/null 2>&1; }
maximised() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q "_NET_WM_STATE_MAXIMIZED_HORZ"; }

# Opens the project the recent-files list names first with the key of the
# ribbon's recent-files tool (Ctrl+Alt+Shift+P), which runs the tool's own
# command: the ribbon draws its tools itself, so the screen names no tool
# that could be found and clicked by name, and a point measured on one
# layout misses when the ribbon changes.
open_project() {
  local manager=$1 window=$2 name=$3
  focus_main "$manager" "$window"
  xdotool key ctrl+alt+shift+p
  wait_for title_names "$window" "$name"
}

# Opens the Preference window with its key (Ctrl+Alt+P): its tool sits in the
# ribbon's last panel, whose place moves with every tool before it.
open_preference() {
  local manager=$1 window=$2
  focus_main "$manager" "$window"
  xdotool key ctrl+alt+p
  wait_for preference_shown
}

# Maximises the main window with the maximise button of the title bar that
# the window manager draws (the second button from the right).
maximise() {
  local window=$1 x y width top
  read -r x y <<<"$(client_origin "$window")"
  width=$(xwininfo -id "$window" | awk '/Width:/ {print $2}')
  top=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -E 's/.*= *[0-9]+, *[0-9]+, *([0-9]+),.*/\1/')
  [[ $top =~ ^[0-9]+$ ]] || top=20
  xdotool windowactivate --sync "$window" 2>/dev/null
  xdotool mousemove $((x + width - 27)) $((y - top / 2 - 1))
  sleep 0.3
  xdotool click 1
  wait_for maximised "$window"
}

# After the pages: the project, the Preference window and, under a window
# manager, the maximised window; writes what was done into "$1", one word a
# line. Each step waits until its effect shows (the project's name in the
# title, the Preference window on screen, the window's maximised state).
drive_window() {
  local report=$1 manager=$2 project=$3 window
  window=$(main_window)
  [ -n "$window" ] || return
  open_project "$manager" "$window" "$(basename "$project")" && echo opened >>"$report"
  sleep 1 # the read threads and idle passes after the load
  open_preference "$manager" "$window" && echo preference >>"$report"
  sleep 1
  if [ "$manager" = openbox ]; then
    maximise "$window" && echo maximised >>"$report"
    sleep 1
  fi
}

# One start under a server of its own; prints the lines that betray a bad rectangle.
one_start() {
  local manager=$1 log=$2 project=$3
  [ "$manager" = openbox ] && { openbox >/dev/null 2>&1 & sleep 1; }
  # Line-buffered, so the ready line is seen while the program runs.
  stdbuf -oL "$exe" >"$log.out" 2>"$log.err" &
  local pid=$!
  # The main window is up once the first 3D view has drawn ("Initialized").
  for _ in $(seq 1 200); do
    grep -q "Initialized" "$log.out" 2>/dev/null && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  sleep 2 # the first idle passes write the status fields
  kill -0 $pid 2>/dev/null && scroll_pages "$log.pages"
  : >"$log.steps"
  kill -0 $pid 2>/dev/null && drive_window "$log.steps" "$manager" "$project"
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  [ "$manager" = openbox ] && kill %1 2>/dev/null
  true
}
# Inside the server: the script calls itself with the start's manager and log.
if [ "${2:-}" = --one ]; then
  one_start "$3" "$4" "$5"
  exit 0
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The files the program writes beside its executable; they must be as they
# were when the check ends.
exedir=$(dirname "$exe")
kept_files() {
  for f in Morvalen4Recent.txt Morvalen4Configure.txt; do
    if [ -e "$exedir/$f" ]; then echo "$f $(cksum <"$exedir/$f")"; else echo "$f absent"; fi
  done
}
kept_before=$(kept_files)
# The copy the program runs from: the executable, what it finds beside it.
prog="$tmp/program"
mkdir -p "$prog"
for part in Morvalen4 Resource GL libmorvalen_vdb.so; do
  [ -e "$exedir/$part" ] && cp -R "$exedir/$part" "$prog/"
done
# The project: the README's example, holding the window layout the program
# starts with, as a project the program saved holds the layout it had;
# opening it builds the panels anew.
example="$tmp/example"
python3 "$(dirname "$self")/../../examples/make_example.py" "$example" >/dev/null || { echo "the example project could not be written"; exit 1; }
project="$example/layout.mvx"
cat "$prog/Resource/InitLayout.mvx" "$example/example.mvx" >"$project"
# Runs from the temporary folder, so nothing lands in the caller's folder.
cd "$tmp" || exit 1
failed=0
for size in "${sizes[@]}"; do
  for manager in "${managers[@]}"; do
    log="$tmp/$size-$manager"
    # Each start finds the project first in the recent-files list and no
    # configure file of an earlier start.
    echo "$project" >"$prog/Morvalen4Recent.txt"
    rm -f "$prog/Morvalen4Configure.txt"
    XVFB_SCREEN="${size}x24" XVFB_DPI="" bash "$(dirname "$self")/../../tools/xvfb_one.sh" \
      bash "$self" "$prog/Morvalen4" --one "$manager" "$log" "$project"
    steps=$(paste -sd, "$log.steps" 2>/dev/null | sed 's/,/, /g')
    if ! grep -q "Initialized" "$log.out"; then
      echo "$size, $manager: the main window did not come up"
      failed=1
      continue
    fi
    problems=0
    if [ "$(cat "$log.pages" 2>/dev/null || echo 0)" -lt 1 ]; then
      echo "$size, $manager: the property panel's pages were not found on screen"
      problems=1
    fi
    if ! grep -qx opened "$log.steps"; then
      echo "$size, $manager: the project did not open from the recent-files tool"
      problems=1
    fi
    if ! grep -qx preference "$log.steps"; then
      echo "$size, $manager: the Preference window did not open"
      problems=1
    fi
    if [ "$manager" = openbox ] && ! grep -qx maximised "$log.steps"; then
      echo "$size, $manager: the window did not maximise"
      problems=1
    fi
    if grep -qiE "pixman|Invalid rectangle" "$log.err"; then
      echo "$size, $manager: bad rectangle reported:"
      grep -iE -A1 "pixman|Invalid rectangle" "$log.err" | sed 's/^/    /'
      problems=1
    fi
    if grep -qE "Gtk-CRITICAL|Gtk-WARNING" "$log.err"; then
      echo "$size, $manager: the toolkit complained:"
      grep -E "Gtk-CRITICAL|Gtk-WARNING" "$log.err" | sed -E 's/^\([^)]*\): //; s/ [0-9:.]+: / /' | sort | uniq -c | sed 's/^/    /'
      problems=1
    fi
    if [ $problems = 0 ]; then
      echo "$size, $manager: clean ($(cat "$log.pages") pages scrolled; $steps)"
    else
      failed=1
    fi
  done
done
if [ "$(kept_files)" != "$kept_before" ]; then
  echo "the recent-files list or configure file beside $exe changed"
  failed=1
fi
exit $failed
