#!/usr/bin/env bash
# Runs a command under an X server of its own. The server picks a free display
# itself (-displayfd), so many of these can start at once without racing for
# a number, and a stale lock file of an earlier run is simply passed over.
#   tools/xvfb_one.sh COMMAND [ARGS...]
# XVFB_SCREEN (default 1600x1200x24) and XVFB_DPI (default 96; empty: the
# server's own) set the screen.
set -u
screen=${XVFB_SCREEN:-1600x1200x24}
dpi=(-dpi "${XVFB_DPI-96}")
[ -n "${XVFB_DPI-96}" ] || dpi=()
fifo=$(mktemp -u "${TMPDIR:-/tmp}/xvfb-one.XXXXXX")
mkfifo "$fifo" || exit 2
Xvfb -displayfd 3 -screen 0 "$screen" "${dpi[@]}" +extension GLX -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
display=""
read -r display <"$fifo"
rm -f "$fifo"
if [ -z "$display" ]; then
  echo "xvfb_one: the X server did not start" >&2
  kill "$server" 2>/dev/null
  exit 2
fi
DISPLAY=":$display" XAUTHORITY=/dev/null "$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc
