#!/usr/bin/env bash
# The real binary in real terminals under a private Xvfb, as a person runs it
# from a shell there: sixel in xterm (as a VT340 with 256 colour registers)
# and in mlterm, kitty graphics in kitty, cells in an xterm without sixel.
# While the picture is up the demo is paused (SIGSTOP) and the screen taken:
# the picture must be the 4:3 box, largest that fits, centred, every picture
# pixel one sharp block, in the colour registers' colours, and the box scaled
# back must be a frame vormistale-shot draws. Then a key ends the run: status
# 0, stty as before, the main screen back with no picture left; SIGTERM and
# SIGSEGV give the terminal back too, and kitty's shared memory is removed.
# kitty also without shared memory, its pictures in the stream.
# Nothing here depends on the machine: the terminals see one font, named (a
# private fontconfig holding only DejaVu Sans Mono; xterm's bitmap font by its
# X name), each case has its own home, cache and config folders (kitty keeps
# its last window size there), and every window must lie within its screen.
# Usage: terminal_graphics.sh BUILD_DIR SOURCE_DIR  (KEEP=1 keeps the screenshots)
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/common.sh"
for tool in Xvfb xterm mlterm kitty urxvt st xfce4-terminal konsole screen xdotool xwininfo import convert python3; do
  command -v $tool >/dev/null || { echo "not installed: $tool"; exit 77; }
done
font_file=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf  # fonts-dejavu-core
[ -e "$font_file" ] || { echo "not installed: $font_file"; exit 77; }
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY TMUX TMUX_PANE
# A fault under the sanitizers: their report, uncoloured (the checks look for colours left).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:color=never UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}color=never
work=$(mktemp -d /tmp/vormistale-graphics.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The one font every terminal that asks fontconfig finds, whatever else the machine has.
mkdir "$work/fonts" "$work/font-cache"
ln -s "$font_file" "$work/fonts/"
cat >"$work/fonts.conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><dir>$work/fonts</dir><cachedir>$work/font-cache</cachedir></fontconfig>
FONTS
export FONTCONFIG_FILE=$work/fonts.conf
MONO='DejaVu Sans Mono'

# The frames of the first 1.6 s, a millisecond apart: the paused picture is one of them.
mkdir "$work/frames"
(cd "$work" && "$build/vormistale-shot" --frames 1600 --fps 1000 "$work/frames" >/dev/null 2>&1) ||
  { echo "FAIL: vormistale-shot drew no frames"; exit 1; }

# The report, for where it must stand on the main screen after each run.
(cd "$work" && "$build/vormistale" </dev/null >"$work/report" 2>&1)
base=$((200 + $$ % 300 * 100))  # well away from the X servers of other tests
FONT=-misc-fixed-medium-r-normal--15-140-75-75-c-90-iso10646-1
SCREEN_W=1400 SCREEN_H=1050  # each case's X screen, which every window must lie within
# run_case NUMBER NAME HOW LEVELS MODE TERMINAL...: HOW is key, TERM or SEGV; MODE the drawing
# expected. EXTENT: the largest image the terminal shows (xterm's), if any.
# ONLY=REGEX: just the cases whose names match (to look at one terminal).
run_case() {
  local case_number=$1 name=$2 how=$3 levels=$4 mode=$5; shift 5
  [[ $name =~ ${ONLY:-.} ]] || return 0
  local dir=$work/$name; mkdir "$dir"
  # xterm keeps a log of all it is sent: the end of the run can be read there.
  [ "$1" = xterm ] && [ "${!#}" = -e ] && set -- "${@:1:$#-1}" -l -lf "$dir/xterm.log" -e
  local out; out=$(
  exec 3>&1 >"$dir/log" 2>&1
  pass() { echo "ok: $*" >&3; }
  fail() { echo "FAIL: $*" >&3; }
  # A display of our own (-displayfd would race with the other cases' servers), the next free one
  # where another test holds it: ours only if our server is still running once it answers, and
  # the display's lock is our server's (the one that answered may be another's, ours not yet gone).
  local xvfb display try
  for try in 0 1 2 3 4 5 6 7 8 9; do
    display=:$((base + case_number + 10 * try))
    Xvfb "$display" -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp -wr & xvfb=$!  # a white root: the terminal's black stands out
    wait_for 10 eval "! kill -0 $xvfb 2>/dev/null || DISPLAY=$display xdpyinfo >/dev/null 2>&1"
    kill -0 $xvfb 2>/dev/null && [ "$(tr -d ' ' <"/tmp/.X${display#:}-lock" 2>/dev/null)" = "$xvfb" ] && break
    kill $xvfb 2>/dev/null; xvfb=
  done
  [ -n "$xvfb" ] || { fail "$name: no X server of its own"; exit; }
  # A home, cache and config of the case's own: nothing a terminal kept from another run.
  mkdir -p "$dir/home/.config" "$dir/home/.cache"
  # (XDG_CONFIG_DIRS: none of the system's, /etc/xdg, either.)
  export HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config XDG_CACHE_HOME=$dir/home/.cache XDG_CONFIG_DIRS=$dir/home/xdg \
    KITTY_CONFIG_DIRECTORY=$dir/home/.config/kitty KITTY_CACHE_DIRECTORY=$dir/home/.cache/kitty
  # The shell inside the terminal: its size, then the demo, then what it left.
  cat >"$dir/inner.sh" <<INNER
echo \$\$ >"$dir/shell"
printf '\033]11;#ffffff\007\033]10;#000000\007'  # white around the text area, whatever the terminal's colours
python3 "$here/lib/terminal_size.py" >"$dir/size"
s0=\$(stty -g)
cd "$dir" && env -u DISPLAY $VARS "$build/vormistale"
echo \$? >"$dir/status"
[ "\$(stty -g)" = "\$s0" ] && same=same || same=changed
# What waits for the shell: the key, and nothing the terminal answered.
stty -echo -icanon min 0 time 3; head -c 256 | od -An -tx1 | tr -d ' \n' >"$dir/input"; stty "\$s0"
echo \$same >"$dir/tty"
sleep 60
INNER
  DISPLAY=$display "$@" bash "$dir/inner.sh" & local term=$!
  demo() { ps -o pid=,comm= --ppid "$(cat "$dir/shell" 2>/dev/null)" 2>/dev/null | awk '$2 == "vormistale" {print $1}'; }
  if ! wait_for 20 eval '[ -n "$(demo)" ]'; then fail "$name: the demo did not start"; kill $term $xvfb; exit; fi
  local pid; pid=$(demo)
  # Every window within the screen: a terminal cut off at the screen's edge shows a cut picture.
  local outside; outside=$(DISPLAY=$display xwininfo -root -children | awk -v sw=$SCREEN_W -v sh=$SCREEN_H '
    $1 ~ /^0x/ && match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+/) {
      split(substr($0, RSTART, RLENGTH), g, /[x+]/)
      if (g[1] > 1 && (g[3] < 0 || g[4] < 0 || g[3] + g[1] > sw || g[4] + g[2] > sh)) print g[1] "x" g[2] "+" g[3] "+" g[4] }')
  [ -z "$outside" ] && pass "$name: every window within the screen" || fail "$name: windows beyond the $SCREEN_W x $SCREEN_H screen: $outside"
  # The terminal may still be drawing what it was sent before the pause (a loaded
  # machine slows it): the screenshot is taken once two in a row are the same.
  pixels() { DISPLAY=$display import -window root "$1" && convert "$1" rgb:- | md5sum; }
  paused_shot() {
    sleep 1.2
    kill -STOP "$pid"; sleep 0.5
    local before now; before=$(pixels "$1")
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      sleep 0.3; now=$(pixels "$1")
      [ "$now" = "$before" ] && break
      before=$now
    done
    kill -CONT "$pid"
  }
  paused_shot "$dir/shot.png"
  if [ -n "${RESIZE:-}" ]; then
    # A new window size (no window manager: the terminal takes it as asked), the picture fitted
    # again: the size now from the demo's terminal, the cell's pixels as before where it gives none.
    local window; window=$(DISPLAY=$display xdotool search --onlyvisible --pid "$term" | head -n 1)
    DISPLAY=$display xdotool windowsize "$window" ${RESIZE/x/ }
    paused_shot "$dir/resized.png"
    python3 "$here/lib/terminal_size.py" "/proc/$pid/fd/1" "$dir/size" >"$dir/resized-size"
  fi
  case $how in
    key) DISPLAY=$display xdotool mousemove 200 200 key x ;;
    *) kill -s "$how" "$pid" ;;
  esac
  wait_for 15 test -s "$dir/tty" || fail "$name: the run did not end after $how"
  # The terminal may still be working through the pictures sent before the end: give it 3 s to
  # show the main screen with no picture (nothing coloured left).
  coloured() { DISPLAY=$display import -window root "$dir/after.png" &&
    [ "$(convert "$dir/after.png" -colorspace HSL -channel G -separate -format '%[fx:maxima]' info:)" != 0 ]; }
  for _ in 1 2 3 4 5 6; do sleep 0.5; coloured || break; done
  local status; status=$(cat "$dir/status" 2>/dev/null)
  case $how in
    key) [ "$status" = 0 ] && pass "$name: status 0 after a key" || fail "$name: status $status after a key" ;;
    TERM) [ "$status" = 0 ] && pass "$name: SIGTERM ends the run, status 0" || fail "$name: status $status after SIGTERM" ;;
    SEGV) [[ $status =~ ^(139|1)$ ]] && pass "$name: SIGSEGV: status $status" || fail "$name: status $status after SIGSEGV" ;;
  esac
  [ "$(cat "$dir/tty" 2>/dev/null)" = same ] && pass "$name: stty as before" || fail "$name: stty changed"
  local input want=''; input=$(cat "$dir/input" 2>/dev/null)
  [ "$how" = key ] && want=78  # the x pressed
  [ "$input" = "$want" ] && pass "$name: the shell gets [${want:-nothing}] (no answer of the terminal)" ||
    fail "$name: the shell would get bytes [$input], not [$want]"
  if [ -e "$dir/xterm.log" ] && [ "$how" != SEGV ]; then
    python3 - "$dir/xterm.log" <<'PY' && pass "$name: the report after the picture screen, nothing else" || fail "$name: no clean report after the picture screen"
import sys
log = open(sys.argv[1], 'rb').read()
tail = log[log.rfind(b'\x1b[?1049l') + 8:]
sys.exit(0 if b'\x1b[?1049l' in log and tail.rstrip().endswith(b'frames per second.') and b'\x1b' not in tail else 1)
PY
  fi
  local left; left=$(ls /dev/shm | grep -E "^vormistale-(probe-)?$pid(-|$)" | tr '\n' ' ')
  [ -z "$left" ] && pass "$name: no shared memory left" || fail "$name: shared memory left in /dev/shm: $left"
  kill $term 2>/dev/null; kill $xvfb 2>/dev/null
  echo "$pid" >"$dir/pid"
  # The text area: the black the picture screen is cleared to, on the white of the terminal; after
  # a resize the second look (later than the frames reach) sees the end, at the new size.
  local report=''; [ "$how" != SEGV ] && report=${REPORT:-$work/report}
  local after=$dir/after.png; [ -n "${RESIZE:-}" ] && after=-
  python3 "$here/lib/terminal_area.py" "$dir/shot.png" "$dir/size" "$mode" "$levels" "$after" "$name" "$work/frames" "${EXTENT:-0}" "$report" >&3 ||
    { echo "FAIL: $name: the screenshots do not hold up (above)" >&3; tail -n 5 "$dir/log" >&3; }
  if [ -n "${RESIZE:-}" ]; then
    python3 "$here/lib/terminal_area.py" "$dir/resized.png" "$dir/resized-size" "$mode" "$levels" "$dir/after.png" "$name, resized to $RESIZE" "$work/frames" "${EXTENT:-0}" "$report" later >&3 ||
      { echo "FAIL: $name: the screenshots after the resize do not hold up (above)" >&3; tail -n 5 "$dir/log" >&3; }
  fi
  )
  printf '%s\n' "$out"
  [ -z "$(printf '%s\n' "$out" | grep '^FAIL')" ]
}

results=$work/results
# xterm's options for the bitmap font (cells of 9 x 15), and xterm as a VT340 with all 256 colour registers.
XTERM_FIXED=(-u8 -fn "$FONT" -b 0 -bw 0)
XTERM_SIXEL=(xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' "${XTERM_FIXED[@]}")
EXTENT=1000 RESIZE=1000x700 VARS='' run_case 1 xterm-sixel key percent sixel "${XTERM_SIXEL[@]}" -geometry 100x40 -e >"$results.1" &
RESIZE=1000x800 VARS='' run_case 2 mlterm-sixel key percent sixel mlterm --bg=white --deffont="$MONO" --fontsize=16 -e >"$results.2" &
KITTY=(kitty --config NONE -o remember_window_size=no -o font_family="$MONO" -o font_size=11 -o background=#ffffff)  # cells of 9 x 18
RESIZE=1000x760 VARS='' run_case 3 kitty key exact kitty "${KITTY[@]}" -o initial_window_width=680 -o initial_window_height=500 >"$results.3" &
EXTENT=1000 VARS='' run_case 7 xterm-sixel-large key percent sixel "${XTERM_SIXEL[@]}" -geometry 140x66 -e >"$results.7" &
# DejaVu Sans Mono's block glyphs fall short of the cell here: no seam may show.
VARS='' run_case 4 xterm-cells key exact cells xterm -u8 -fa "$MONO" -fs 11 -b 0 -bw 0 -geometry 100x40 -e >"$results.4" &
wait
# 963 x 720: a 960 x 720 box would reach the last text row, where xterm cuts a sixel image off.
EXTENT=1000 VARS='' run_case 10 xterm-sixel-last-row key percent sixel "${XTERM_SIXEL[@]}" -geometry 107x48 -e >"$results.10" &
EXTENT=1000 VARS='' run_case 5 xterm-sigterm TERM percent sixel "${XTERM_SIXEL[@]}" -geometry 100x40 -e >"$results.5" &
VARS='' run_case 8 mlterm-sixel-large key percent sixel mlterm --bg=white --geometry=100x40 --deffont="$MONO" --fontsize=19 -e >"$results.8" &
VARS='' run_case 6 kitty-sigsegv SEGV exact kitty "${KITTY[@]}" >"$results.6" &
# 75 x 27 cells of 9 x 18: the box's right edge on a cell's, so kitty stretches the picture's columns.
VARS='' run_case 9 kitty-stretched key exact kitty "${KITTY[@]}" -o initial_window_width=675 -o initial_window_height=486 >"$results.9" &
wait
RESIZE=800x600 VARS='' run_case 11 urxvt key 256 cells urxvt +sb -bg white -fg black -fn "xft:$MONO:pixelsize=15" -b 0 -geometry 100x40 -e >"$results.11" &
RESIZE=1100x700 VARS='' run_case 12 st key exact cells st -f "$MONO:pixelsize=15" -g 100x40 -e >"$results.12" &
RESIZE=1000x600 VARS='' run_case 13 xfce4-terminal key exact cells xfce4-terminal --disable-server --hide-menubar --hide-scrollbar --geometry=100x40 --font="$MONO 11" --color-bg=#ffffff --color-text=#000000 -x >"$results.13" &
RESIZE=1100x800 VARS='' run_case 14 konsole key percent sixel konsole --nofork --hide-menubar --hide-tabbar -p ColorScheme=BlackOnWhite -p ScrollBarPosition=2 -p "Font=$MONO,11" -p TerminalColumns=100 -p TerminalRows=40 -e >"$results.14" &
# screen keeps no main screen apart by default: the picture is cleared at the end and the report
# starts at the top-left (the line said before the picture went with it). COLORTERM=truecolor comes
# down from an outer terminal that sets it; screen 4 garbles 24-bit colour: 256 colours there.
printf 'startup_message off\n' >"$work/screenrc"  # in place of the user's and the system's (/etc/screenrc)
grep -v '^texture.png' "$work/report" >"$work/report-alone"
REPORT=$work/report-alone VARS='COLORTERM=truecolor' run_case 15 screen key 256 cells xterm -tn xterm-256color "${XTERM_FIXED[@]}" -geometry 100x40 -e env SYSSCREENRC="$work/screenrc" screen -c "$work/screenrc" >"$results.15" &
wait
# kitty where the demo has no shared memory (as over ssh): the pictures in the stream, the demo run
# with /dev/shm read-only. Cells of 10 x 20, at sizes where the image's rows are exactly the picture's
# and its last row a picture row of its own, at each scale the stream takes: 2 in 67 x 26 cells, 1 in
# 70 x 22 (kitty stretches it), where rows enlarged a store a pixel would run past the image's end.
if unshare -m --propagation private true 2>/dev/null; then
  cat >"$work/no-shm" <<'NOSHM'
#!/bin/sh
exec unshare -m --propagation private sh -c 'mount -t tmpfs -o ro tmpfs /dev/shm && exec "$@"' sh "$@"
NOSHM
  chmod +x "$work/no-shm"
  KITTY_STREAM=(kitty --config NONE -o remember_window_size=no -o font_family="$MONO" -o font_size=12.5 -o background=#ffffff)
  VARS=$work/no-shm run_case 16 kitty-stream key exact kitty "${KITTY_STREAM[@]}" -o initial_window_width=670 -o initial_window_height=520 >"$results.16" &
  VARS=$work/no-shm run_case 17 kitty-stream-small key exact kitty "${KITTY_STREAM[@]}" -o initial_window_width=700 -o initial_window_height=440 >"$results.17" &
  wait
else
  echo "ok: kitty's stream not tried: no mount namespace here" >"$results.16"
fi
cat "$results".*
failures=$(cat "$results".* | grep -c '^FAIL')
[ "$failures" = 0 ] && { echo "all passed"; exit 0; }
echo "$failures failed"; exit 1
