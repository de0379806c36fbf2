#!/usr/bin/env bash
# The terminal presenter in real terminals under a private Xvfb, each mode
# where it runs: sixel in xterm (a VT340 with 256 colour registers) and in
# mlterm, kitty graphics in kitty, and cells in each of them beside it. For
# each: the pictures a second sent completely (the terminal takes them no
# faster than it shows them), the bytes a picture, the box, and the CPU of the
# frame loop and presenter, measured by the benchmark binary over 3 s; then the sixel
# encoder beside libsixel's img2sixel on the same frames.
#   bench/terminal_graphics.sh build/bench/vormistale_bench
set -euo pipefail
if [ $# -lt 1 ] || [ "$1" = --help ]; then
  echo "usage: $0 PATH/TO/vormistale_bench" >&2
  [ $# -ge 1 ] && exit 0 || exit 2
fi
bench=$(realpath "$1")
[ -x "$bench" ] || { echo "$0: $1 is not a program" >&2; exit 2; }
for tool in Xvfb xterm mlterm kitty xdpyinfo; do
  command -v $tool >/dev/null || { echo "$0: $tool is not installed" >&2; exit 1; }
done
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY TMUX
work=$(mktemp -d)
display=:$((500 + $$ % 400))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp & xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
font=-misc-fixed-medium-r-normal--15-140-75-75-c-90-iso10646-1

# measure NAME MODE TERMINAL...: one run of the benchmark in the terminal, MODE forced.
measure() {
  local name=$1 mode=$2; shift 2
  local out=$work/$name.csv
  cat >"$work/$name.sh" <<INNER
python3 -c 'import fcntl,termios,struct; r,c,x,y=struct.unpack("HHHH", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))); print(f"{c}x{r} cells, {x//c*c}x{y//r*r} px")' >"$work/$name.size"
cd "$work" && env -u DISPLAY VORMISTALE_TERMINAL=$mode "$bench" --benchmark_filter='^terminalModeFrameLoopCost/' \
  --benchmark_out="$out" --benchmark_out_format=csv 2>"$work/$name.err"
INNER
  DISPLAY=$display timeout 60 "$@" bash "$work/$name.sh" >/dev/null 2>&1 || true
  if [ ! -s "$out" ]; then echo "$name: no result"; cat "$work/$name.err" 2>/dev/null; return; fi
  python3 - "$out" "$name" "$(cat "$work/$name.size")" <<'PY'
import csv, sys
rows = [r for r in csv.reader(open(sys.argv[1])) if r]
head = next(i for i, r in enumerate(rows) if r[0] == 'name')
fields = dict(zip(rows[head], rows[head + 1]))
print(f"{sys.argv[2]:<22} {sys.argv[3]:<28} {float(fields['pictures_per_s']):7.1f} pictures/s "
      f"{float(fields['bytes_per_picture']) / 1000:8.1f} kB a picture  CPU {float(fields['cpu_per_wall_s']):.3f} of a core "
      f"(frames {float(fields['frames_per_s']):.2f}/s)")
PY
}

echo "floors: sixel 70 pictures/s in xterm at 640 x 480 or larger; kitty's CPU below cells' (in the same terminal)"
xterm=(xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -u8 -fn "$font" -b 0 -bw 0)
measure xterm-sixel-640 sixel "${xterm[@]}" -geometry 100x40 -e
measure xterm-sixel-960 sixel "${xterm[@]}" -geometry 111x53 -e  # 960 x 720 within xterm's 1000 x 1000
measure xterm-cells cells "${xterm[@]}" -geometry 100x40 -e
measure mlterm-sixel-640 sixel mlterm --geometry=100x40 -e
measure mlterm-sixel-960 sixel mlterm --geometry=100x40 --fontsize=19 -e
measure mlterm-cells cells mlterm --geometry=100x40 -e
kitty=(kitty --config NONE -o remember_window_size=no -o initial_window_width=1000 -o initial_window_height=760)
measure kitty-960 kitty "${kitty[@]}"
measure kitty-cells cells "${kitty[@]}"

# The sixel encoder beside libsixel's img2sixel (-d none: the picture's own colours) on the same 200
# frames, each picture whole at 640 x 480: bytes a picture, and CPU a picture (img2sixel's counts its
# start and the PNG's decoding too). Goal: at most img2sixel's bytes.
shot=$(dirname "$bench")/../vormistale-shot
if ! command -v img2sixel >/dev/null || ! command -v convert >/dev/null || [ ! -x "$shot" ]; then
  echo "sixel against img2sixel: needs img2sixel (libsixel-bin), convert (imagemagick) and $shot"
  exit 0
fi
mkdir "$work/frames" "$work/frames-640"
(cd "$work" && "$shot" --frames 200 --fps 70 "$work/frames" >/dev/null 2>&1)
for frame in "$work"/frames/*.png; do
  convert "$frame" -filter point -resize '640x480!' "PNG8:$work/frames-640/${frame##*/}"
done
TIMEFORMAT='%U %S'
libsixel_cpu=$( { time (for frame in "$work"/frames-640/*.png; do img2sixel -d none "$frame"; done | wc -c >"$work/libsixel-bytes"); } 2>&1 )
VORMISTALE_SIXEL_FRAMES=$work/frames "$bench" --benchmark_filter='^sixelDemoFrames$' --benchmark_format=csv 2>/dev/null >"$work/sixel.csv"
python3 - "$work/sixel.csv" "$(cat "$work/libsixel-bytes")" $libsixel_cpu <<'PY'
import csv, sys
rows = [r for r in csv.reader(open(sys.argv[1])) if r]
head = next(i for i, r in enumerate(rows) if r[0] == 'name')
fields = dict(zip(rows[head], rows[head + 1]))
ours_bytes, ours_ms = float(fields['bytes_per_picture']) / 1000, float(fields['cpu_time']) / 1000
lib_bytes, lib_ms = int(sys.argv[2]) / 200 / 1000, (float(sys.argv[3]) + float(sys.argv[4])) / 200 * 1000
print(f"sixel at 640 x 480, 200 frames: {ours_bytes:.1f} kB a picture, {ours_ms:.3f} ms of CPU; "
      f"img2sixel -d none {lib_bytes:.1f} kB, {lib_ms:.2f} ms ({ours_bytes / lib_bytes:.2f} of its bytes)")
PY
