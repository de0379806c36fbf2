#!/usr/bin/env bash
# The demo in a real X window (a private Xvfb), as a person meets it: a 4:3
# window titled "Vormistale" appears at 960 x 720, its picture moving; Shift
# alone does not end the run; resized, the picture stays 4:3 between black
# bars; a key ends it with status 0 and a report of about 70 frames per
# second; so do closing the window and, within a second, the X server going
# away (one line on the error output, nothing from the libraries).
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

need=(Xvfb xdotool xwininfo xdpyinfo import convert)
missing() { for t in "${need[@]}"; do command -v "$t" >/dev/null || return 0; done; return 1; }
if missing && [ "$(id -u)" = 0 ]; then
  apt-get install -y -qq xvfb xdotool x11-utils imagemagick >/dev/null 2>&1
fi
if ! command -v Xvfb >/dev/null; then echo "skipped: Xvfb cannot be installed here"; exit 77; fi
if missing; then echo "missing one of: ${need[*]}"; exit 1; fi

work=$(mktemp -d /tmp/vormistale-window.XXXXXX)
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/window.sh"
cleanup() {
  [ -n "$ppid" ] && stop "$ppid"
  [ -n "$xpid" ] && stop "$xpid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_x 1280x1024
start_demo

title=$(timeout 5 xdotool getwindowname "$wid")
[ "$title" = "Vormistale" ] && pass "window titled \"$title\"" || fail "window titled \"$title\""

first=$(size)
[ "$first" = "960x720" ] && pass "window is $first" || fail "window is $first, not 960x720"

sleep 1
if timeout 20 import -window "$wid" "$work/first.png"; then
  pass "screenshot $(identify -format '%wx%h' "$work/first.png")"
else
  fail "no screenshot of the window"
fi
# The column moves: a window that froze on its first picture shows the same pixels.
sleep 0.5
if timeout 20 import -window "$wid" "$work/later.png"; then
  moved=$(compare -metric AE "$work/first.png" "$work/later.png" null: 2>&1)
  [[ $moved =~ ^[0-9]+$ ]] && ((moved > 0)) && pass "0.5 s later $moved pixels differ" ||
    fail "the picture did not change in 0.5 s ($moved pixels differ)"
else
  fail "no second screenshot of the window"
fi

# Shift alone puts nothing in the keyboard buffer.
timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null
timeout 5 xdotool key shift
sleep 1
alive && pass "Shift alone does not end the run" || fail "Shift alone ended the run"

check_resize() { # check_resize W H: bars black, the picture within its 4:3 place
  local w=$1 h=$2 shot=$work/resized-$1x$2.png
  alive || return
  timeout 5 xdotool windowsize "$wid" "$w" "$h"
  wait_for 5 eval '[ "$(size)" = "${w}x${h}" ]' || { fail "window did not take ${w}x${h}: $(size)"; return; }
  sleep 0.5
  timeout 20 import -window "$wid" "$shot" || { fail "no screenshot at ${w}x${h}"; return; }
  check_place "$shot" "$w" "$h" "at ${w}x${h}"
}
timeout 5 xdotool windowmove "$wid" 0 0
check_resize 1000 600
check_resize 600 800
check_resize 960 720

# A key, as a person presses it (XTEST), ends the run.
if alive; then
  timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null
  timeout 5 xdotool mousemove --window "$wid" 10 10 2>/dev/null
  timeout 5 xdotool key x
fi
end_of_run "the key"

# Closed as a window manager's close button closes it: also the normal end.
if command -v python3 >/dev/null; then
  start_demo
  sleep 1
  python3 "$(dirname "$0")/close_window.py" "$wid" || fail "could not ask the window to close"
  end_of_run "closing the window"
else
  echo "not checked: closing the window (no python3 to ask X for it)"
fi

# The X server goes away mid-run (a crashed desktop, a closed remote session).
start_demo
sleep 1
kill -KILL "$xpid"
wait "$xpid" 2>/dev/null
xpid=''
if wait_for 1 gone; then pass "ended within 1 s of the display going away"
else fail "still running 1 s after the display went away"; fi
end_of_run "the display going away" 0  # a loaded machine may not have drawn a frame in that second
said=$(cat "$work/stderr")
[ "$said" = "vormistale: the display went away" ] && pass "one line on the error output: $said" ||
  fail "the error output is not just the one line"

((failures == 0)) || { echo "$failures check(s) failed"; cat "$work/stdout"; exit 1; }
