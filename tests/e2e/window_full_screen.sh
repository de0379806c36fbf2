#!/usr/bin/env bash
# Full screen in a real X window, under a window manager (openbox: without
# one, SDL reports success while the window keeps its size), on a wide screen
# and a tall one: a double-click fills the screen, the picture 4:3 and
# centred (filling the height on 1920 x 1080, the width on 1280 x 1024),
# black around it, no mouse pointer over it, and the run goes on; a second
# double-click gives the window back its size and place, and the pointer.
# Alt+Enter while full screen ends the run as any key does; so does a single
# click, once no second one follows.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

need=(Xvfb openbox xdotool xwininfo xdpyinfo xprop import convert python3)
missing() { for t in "${need[@]}"; do command -v "$t" >/dev/null || return 0; done; return 1; }
if missing && [ "$(id -u)" = 0 ]; then
  apt-get install -y -qq xvfb openbox xdotool x11-utils imagemagick python3 >/dev/null 2>&1
fi
if missing; then echo "skipped: one of ${need[*]} cannot be installed here"; exit 77; fi

work=$(mktemp -d /tmp/vormistale-full.XXXXXX)
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/window.sh"
wmpid=''
cleanup() {
  [ -n "$ppid" ] && stop "$ppid"
  [ -n "$wmpid" ] && stop "$wmpid"
  [ -n "$xpid" ] && stop "$xpid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

pointer() { python3 "$(dirname "$0")/pointer_shown.py"; }
double_click() { timeout 5 xdotool click --repeat 2 --delay 80 1; }
wm_running() { timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

full_screen_and_back() { # full_screen_and_back WxH: in by double-click, checked, out again
  local screen=$1 w=${1%x*} h=${1#*x} pw ph px py
  read -r pw ph px py < <(expected_place "$w" "$h")
  timeout 5 xdotool mousemove --window "$wid" 200 200
  wait_for 2 eval '[ "$(pointer)" = shown ]' && pass "$screen: pointer shown over the window" ||
    fail "$screen: pointer $(pointer) over the window"
  local before_size before_place
  before_size=$(size) before_place=$(place)
  double_click
  wait_for 5 eval '[ "$(size)" = "$screen" ]' && pass "$screen: a double-click made the window $(size)" ||
    { fail "$screen: after a double-click the window is $(size), not $screen"; return 1; }
  sleep 0.7  # past the double-click time: the clicks did not end the run
  alive && pass "$screen: the run goes on in full screen" || { fail "$screen: the double-click ended the run"; return 1; }
  local shot=$work/full-$screen.png
  timeout 20 import -window root "$shot" || { fail "$screen: no screenshot"; return 1; }
  check_place "$shot" "$w" "$h" "full screen $screen"
  # The column spans the picture's whole height: the picture is as tall as 4:3 allows.
  local lw lh lx ly
  read -r lw lh lx ly < <(lit "$shot")
  ((ly == py && lh == ph)) && pass "$screen: picture ${ph} rows high from row $py, as 4:3 allows" ||
    fail "$screen: picture rows $ly to $((ly + lh)), not $py to $((py + ph))"
  [ "$(pointer)" = hidden ] && pass "$screen: no pointer over the full-screen picture" ||
    fail "$screen: pointer shown in full screen"
  double_click
  wait_for 5 eval '[ "$(size)" = "$before_size" ] && [ "$(place)" = "$before_place" ]' &&
    pass "$screen: a second double-click gave back $before_size at $before_place" ||
    fail "$screen: after leaving full screen the window is $(size) at $(place), not $before_size at $before_place"
  timeout 5 xdotool mousemove --window "$wid" 210 210
  wait_for 2 eval '[ "$(pointer)" = shown ]' && pass "$screen: pointer shown again" || fail "$screen: pointer $(pointer) after full screen"
}

for screen in 1920x1080 1280x1024; do
  start_x "$screen"
  openbox >"$work/openbox.log" 2>&1 </dev/null &
  wmpid=$!
  wait_for 10 wm_running || { fail "openbox did not start"; cat "$work/openbox.log"; break; }
  start_demo
  wait_for 5 eval '[ "$(place)" != "0,0" ]'  # framed and placed by the window manager
  sleep 0.3
  full_screen_and_back "$screen" || { stop "$ppid"; ppid=''; }
  if [ -n "$ppid" ] && [ "$screen" = 1920x1080 ]; then
    double_click
    wait_for 5 eval '[ "$(size)" = "$screen" ]' || fail "$screen: no full screen the second time"
    sleep 0.7
    timeout 5 xdotool key alt+Return
    end_of_run "$screen: Alt+Enter in full screen"
  elif [ -n "$ppid" ]; then
    timeout 5 xdotool click 1
    end_of_run "$screen: a single click"
  fi
  stop "$wmpid"; wmpid=''
  stop "$xpid"; xpid=''
done

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
