#!/usr/bin/env bash
# Starts the program at the common screen sizes, with a window manager (when
# openbox is installed) and without, waits until its main window is up, shows
# every page of the property panel in turn and turns the mouse wheel over it
# (down, then up), closes the program and fails when the drawing library
# under the toolkit rejected a rectangle (a field, gauge or window of
# negative size) on standard error, or when the toolkit itself complained (a
# control given less room than it needs to draw, or a scrolled window moving
# a child it does not show, prints a Gtk-CRITICAL or Gtk-WARNING line).
# The pages are found on a screenshot (xwd) and clicked and scrolled with
# real pointer events (xdotool), as a user does.
#   startup_stderr.sh <path of Morvalen4>
set -u
exe=${1:?usage: startup_stderr.sh <Morvalen4>}
exe=$(readlink -f "$exe")
sizes=("1024x768" "1280x960" "1600x1000" "1920x1080")
managers=(none)
if command -v openbox >/dev/null; then managers+=(openbox); else echo "openbox not installed: starts without a window manager only"; fi
for tool in xdotool xwd python3; do
  command -v $tool >/dev/null || { echo "$tool not installed: the pages cannot be scrolled"; exit 1; }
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

# One start under a server of its own; prints the lines that betray a bad rectangle.
one_start() {
  local manager=$1 log=$2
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
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  [ "$manager" = openbox ] && kill %1 2>/dev/null
  true
}
# Inside the server: the script calls itself with the start's manager and log.
if [ "${2:-}" = --one ]; then
  one_start "$3" "$4"
  exit 0
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
for size in "${sizes[@]}"; do
  for manager in "${managers[@]}"; do
    log="$tmp/$size-$manager"
    xvfb-run -a -s "-screen 0 ${size}x24 +extension GLX" bash "$0" "$exe" --one "$manager" "$log"
    if ! grep -q "Initialized" "$log.out"; then
      echo "$size, $manager: the main window did not come up"
      failed=1
    elif [ "$(cat "$log.pages" 2>/dev/null || echo 0)" -lt 1 ]; then
      echo "$size, $manager: the property panel's pages were not found on screen"
      failed=1
    elif grep -qiE "pixman|Invalid rectangle" "$log.err"; then
      echo "$size, $manager: bad rectangle reported:"
      grep -iE -A1 "pixman|Invalid rectangle" "$log.err" | sed 's/^/    /'
      failed=1
    elif grep -qE "Gtk-CRITICAL|Gtk-WARNING" "$log.err"; then
      echo "$size, $manager: the toolkit complained:"
      grep -E "Gtk-CRITICAL|Gtk-WARNING" "$log.err" | sed -E 's/^\([^)]*\): //; s/ [0-9:.]+: / /' | sort | uniq -c | sed 's/^/    /'
      failed=1
    else
      echo "$size, $manager: clean ($(cat "$log.pages") pages scrolled)"
    fi
  done
done
exit $failed
