# Sourced by the window end-to-end scripts, after common.sh, with build and
# work set: a private Xvfb, the demo in it, its end, and where its picture lies.
xpid='' ppid='' wid=''
stop() { # one process we started: TERM, up to 3 s, then KILL
  kill -0 "$1" 2>/dev/null || return 0
  kill -TERM "$1" 2>/dev/null
  for _ in $(seq 30); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
alive() { kill -0 "$ppid" 2>/dev/null; }
gone() { ! alive; }

# start_x WxH: -displayfd lets Xvfb pick a free display itself and name it
# once it listens. A display that parallel starts left unreachable is retried.
start_x() {
  local display=''
  for _ in 1 2 3; do
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" \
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
  [[ ${ASAN_OPTIONS:-} == *detect_leaks=0* ]] || export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  mkdir -p "$work/run"
  [ -f "$source/assets/texture.png" ] && cp "$source/assets/texture.png" "$work/run/"
}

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

size() { timeout 5 xwininfo -id "$wid" | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h}'; }
place() { timeout 5 xwininfo -id "$wid" | awk '/Absolute upper-left X:/{x=$NF} /Absolute upper-left Y:/{y=$NF} END{print x "," y}'; }

# The picture's place in a window of WxH: the largest 4:3 rectangle, centred.
expected_place() {
  local w=$1 h=$2 pw ph
  if ((w * 3 <= h * 4)); then pw=$w ph=$(((w * 3 + 2) / 4)); else ph=$h pw=$(((h * 4 + 1) / 3)); fi
  echo "$pw $ph $(((w - pw) / 2)) $(((h - ph) / 2))"
}
brightest() { convert "$1" -crop "$2" +repage -format '%[max]' info: 2>/dev/null; }
# lit SHOT: the rectangle around what is not black, as "W H X Y" (1 x 1 when all is black).
lit() {
  local lw lh lx ly
  read -r lw lh lx ly < <(convert "$1" -bordercolor black -border 1 -trim -format '%w %h %X %Y' info: 2>/dev/null)
  echo "$lw $lh $((lx - 1)) $((ly - 1))"
}
check_place() { # check_place SHOT W H WHERE: bars black, the picture within its 4:3 place
  local shot=$1 w=$2 h=$3 where=$4 pw ph px py
  read -r pw ph px py < <(expected_place "$w" "$h")
  local bars=() bad=''
  ((py > 0)) && bars+=("${w}x${py}+0+0" "${w}x$((h - py - ph))+0+$((py + ph))")
  ((px > 0)) && bars+=("${px}x${h}+0+0" "$((w - px - pw))x${h}+$((px + pw))+0")
  for bar in "${bars[@]}"; do [ "$(brightest "$shot" "$bar")" = 0 ] || bad="$bad $bar"; done
  [ -z "$bad" ] && pass "$where: black bars outside the ${pw}x${ph} picture" ||
    fail "$where: bars not black:$bad"
  # What is not black lies inside the picture's place (an all-black picture passes).
  local lw lh lx ly
  read -r lw lh lx ly < <(lit "$shot")
  if ((lw > 1 || lh > 1)); then
    if ((lx >= px && ly >= py && lx + lw <= px + pw && ly + lh <= py + ph)); then
      pass "$where: picture ${lw}x${lh}+${lx}+${ly} within its 4:3 place"
    else
      fail "$where: picture ${lw}x${lh}+${lx}+${ly} outside ${pw}x${ph}+${px}+${py}"
    fi
  fi
}
