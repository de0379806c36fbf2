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
xpid='' ppid=''
stop() { # one process we started: TERM, up to 3 s, then KILL
  kill -0 "$1" 2>/dev/null || return 0
  kill -TERM "$1" 2>/dev/null
  for _ in $(seq 30); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
cleanup() {
  [ -n "$ppid" ] && stop "$ppid"
  [ -n "$xpid" ] && stop "$xpid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

alive() { kill -0 "$ppid" 2>/dev/null; }
gone() { ! alive; }

# -displayfd: Xvfb picks a free display itself and names it once it listens.
# A display that parallel starts left unreachable is retried.
display=''
for _ in 1 2 3; do
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 </dev/null &
  xpid=$!
  wait_for 10 eval 'grep -q "^[0-9]" "$work/display" || ! kill -0 $xpid 2>/dev/null'
  display=$(head -n1 "$work/display" 2>/dev/null)
  [ -n "$display" ] && wait_for 5 timeout 2 xdpyinfo -display ":$display" >/dev/null 2>&1 && break
  stop "$xpid"; xpid='' display=''
done
if [ -z "$display" ]; then echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; fi
export DISPLAY=:$display
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# SDL and X11 keep some allocations to the end of the process on purpose.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

mkdir "$work/run"
[ -f "$source/assets/texture.png" ] && cp "$source/assets/texture.png" "$work/run/"
wid=''
find_window() {
  wid=$(timeout 5 xdotool search --onlyvisible --pid "$ppid" 2>/dev/null | head -n1)
  [ -n "$wid" ] || gone
}
start_demo() { # the demo, until its window shows
  (cd "$work/run" && exec "$build/vormistale") >"$work/stdout" 2>"$work/stderr" </dev/null &
  ppid=$!
  wid=''
  wait_for 20 find_window
  if [ -z "$wid" ]; then
    echo "FAIL: no window appeared; the program said:"; cat "$work/stdout" "$work/stderr"; exit 1
  fi
}
end_of_run() { # end_of_run HOW [LOWEST]: the run ended by HOW, with status 0 and the report, 60 (or LOWEST) to 72 fps
  local lowest=${2:-60}
  if wait_for 10 gone; then
    pass "$1 ended the run"
    wait "$ppid"
    status=$?
  else
    fail "still running 10 s after $1"
    stop "$ppid"
    status=killed
  fi
  ppid=''
  [ "$status" = 0 ] && pass "exit status 0" || fail "exit status $status"
  local last
  last=$(tail -n 1 "$work/stdout")
  if [[ $last =~ ^([0-9]+(\.[0-9]+)?)\ frames\ per\ second\.$ ]] &&
    awk -v r="${BASH_REMATCH[1]}" -v low="$lowest" 'BEGIN { exit !(r >= low && r <= 72) }'; then
    pass "report: $last"
  else
    fail "report's last line \"$last\", not $lowest to 72 frames per second"
  fi
  [ "$(wc -l <"$work/stdout")" = 8 ] || fail "report has $(wc -l <"$work/stdout") lines, not 8"
  if [ -s "$work/stderr" ]; then echo "standard error said:"; head -n 20 "$work/stderr"; fi
}

start_demo

title=$(timeout 5 xdotool getwindowname "$wid")
[ "$title" = "Vormistale" ] && pass "window titled \"$title\"" || fail "window titled \"$title\""

size() { timeout 5 xwininfo -id "$wid" | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h}'; }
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

# The picture's place in a window of WxH: the largest 4:3 rectangle, centred.
expected_place() {
  local w=$1 h=$2 pw ph
  if ((w * 3 <= h * 4)); then pw=$w ph=$(((w * 3 + 2) / 4)); else ph=$h pw=$(((h * 4 + 1) / 3)); fi
  echo "$pw $ph $(((w - pw) / 2)) $(((h - ph) / 2))"
}
brightest() { convert "$1" -crop "$2" +repage -format '%[max]' info: 2>/dev/null; }
check_resize() { # check_resize W H: bars black, the picture within its 4:3 place
  local w=$1 h=$2 shot=$work/resized-$1x$2.png
  alive || return
  timeout 5 xdotool windowsize "$wid" "$w" "$h"
  wait_for 5 eval '[ "$(size)" = "${w}x${h}" ]' || { fail "window did not take ${w}x${h}: $(size)"; return; }
  sleep 0.5
  timeout 20 import -window "$wid" "$shot" || { fail "no screenshot at ${w}x${h}"; return; }
  read -r pw ph px py < <(expected_place "$w" "$h")
  local bars=() bad=''
  ((py > 0)) && bars+=("${w}x${py}+0+0" "${w}x$((h - py - ph))+0+$((py + ph))")
  ((px > 0)) && bars+=("${px}x${h}+0+0" "$((w - px - pw))x${h}+$((px + pw))+0")
  for bar in "${bars[@]}"; do [ "$(brightest "$shot" "$bar")" = 0 ] || bad="$bad $bar"; done
  [ -z "$bad" ] && pass "at ${w}x${h}: black bars outside the ${pw}x${ph} picture" ||
    fail "at ${w}x${h}: bars not black:$bad"
  # What is not black lies inside the picture's place (an all-black picture passes).
  local lit
  lit=$(convert "$shot" -bordercolor black -border 1 -trim -format '%w %h %X %Y' info: 2>/dev/null)
  read -r lw lh lx ly <<<"$lit"
  if ((lw > 1 || lh > 1)); then
    lx=$((lx - 1)) ly=$((ly - 1))
    if ((lx >= px && ly >= py && lx + lw <= px + pw && ly + lh <= py + ph)); then
      pass "at ${w}x${h}: picture ${lw}x${lh}+${lx}+${ly} within its 4:3 place"
    else
      fail "at ${w}x${h}: picture ${lw}x${lh}+${lx}+${ly} outside ${pw}x${ph}+${px}+${py}"
    fi
  fi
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
