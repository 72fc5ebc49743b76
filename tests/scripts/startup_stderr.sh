#!/usr/bin/env bash
# Starts the program at the common screen sizes, with a window manager (when
# openbox is installed) and without, waits until its main window is up, closes
# it and fails when the drawing library under the toolkit rejected a
# rectangle (a field, gauge or window of negative size) on standard error, or
# when the toolkit itself complained (a control given less room than it needs
# to draw prints a Gtk-CRITICAL or Gtk-WARNING line).
#   startup_stderr.sh <path of Morvalen4>
set -u
exe=${1:?usage: startup_stderr.sh <Morvalen4>}
exe=$(readlink -f "$exe")
sizes=("1024x768" "1280x960" "1600x1000" "1920x1080")
managers=(none)
if command -v openbox >/dev/null; then managers+=(openbox); else echo "openbox not installed: starts without a window manager only"; fi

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
    elif grep -qiE "pixman|Invalid rectangle" "$log.err"; then
      echo "$size, $manager: bad rectangle reported:"
      grep -iE -A1 "pixman|Invalid rectangle" "$log.err" | sed 's/^/    /'
      failed=1
    elif grep -qE "Gtk-CRITICAL|Gtk-WARNING" "$log.err"; then
      echo "$size, $manager: the toolkit complained:"
      grep -E "Gtk-CRITICAL|Gtk-WARNING" "$log.err" | sed -E 's/^\([^)]*\): //; s/ [0-9:.]+: / /' | sort | uniq -c | sed 's/^/    /'
      failed=1
    else
      echo "$size, $manager: clean"
    fi
  done
done
exit $failed
