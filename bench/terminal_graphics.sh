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

# The sixel encoder beside libsixel's img2sixel (-d none: no dithering) on the same 200 frames
# (vormistale-shot's, which the benchmark draws the same way), each picture whole at 640 x 480, by
# turns: bytes and CPU a picture (img2sixel's CPU counts its start and the PNG's decoding too; the
# benchmark's is the encoder alone, beside the encoder as it was before colours shared lines). Then
# xterm at 640 x 480 taking the 200 pictures of each as fast as it can, by turns.
# Goals: at most img2sixel's bytes, no more CPU than before.
"$(dirname "$0")/../tools/install-deps.sh" libsixel-bin imagemagick
shot=$(dirname "$bench")/../vormistale-shot
[ -x "$shot" ] || { echo "$0: no $shot beside the benchmark (build vormistale-shot)" >&2; exit 1; }
mkdir "$work/frames" "$work/frames-640"
cp "$(dirname "$0")/../assets/texture.png" "$work/"
(cd "$work" && "$shot" --frames 200 --fps 70 "$work/frames" >/dev/null)
for frame in "$work"/frames/*.png; do
  convert "$frame" -filter point -resize '640x480!' "PNG8:$work/frames-640/${frame##*/}"
done
TIMEFORMAT='%U %S'
for turn in 1 2 3; do
  libsixel_cpu=$( { time (for frame in "$work"/frames-640/*.png; do img2sixel -d none "$frame"; done >"$work/libsixel.six"); } 2>&1 )
  VORMISTALE_SIXEL_OUT=$work/ours.six "$bench" --benchmark_filter='^sixelDemoFrames/at_corner' \
    --benchmark_format=csv 2>/dev/null >"$work/sixel.csv"
  python3 - "$work/sixel.csv" "$(stat -c %s "$work/libsixel.six")" $libsixel_cpu "$turn" <<'PY'
import csv, sys
rows = [r for r in csv.reader(open(sys.argv[1])) if r]
head = next(i for i, r in enumerate(rows) if r[0] == 'name')
cases = {r[0].split('/')[1]: dict(zip(rows[head], r)) for r in rows[head + 1:]}
ours, before = cases['at_corner'], cases['at_corner_line_per_colour']
kb = lambda fields: float(fields['bytes_per_picture']) / 1000
ms = lambda fields: float(fields['cpu_time']) / 1000
lib_kb, lib_ms = int(sys.argv[2]) / 200 / 1000, (float(sys.argv[3]) + float(sys.argv[4])) / 200 * 1000
print(f"sixel 640 x 480, 200 frames, turn {sys.argv[5]}: {kb(ours):.1f} kB a picture ({kb(ours) / lib_kb:.2f} of img2sixel's "
      f"{lib_kb:.1f}), {ms(ours):.3f} ms of CPU ({ms(ours) / lib_ms:.3f} of img2sixel's {lib_ms:.2f}); "
      f"the encoder before: {kb(before):.1f} kB, {ms(before):.3f} ms")
PY
done

# stream.py PICTURES RESULT: the terminal takes the pictures (sixel display mode: each at the
# window's corner, no scrolling); pictures a second until it answers a query sent after them.
cat >"$work/stream.py" <<'PY'
import os, sys, termios, time, tty
data = open(sys.argv[1], 'rb').read()
fd = os.open('/dev/tty', os.O_RDWR)
saved = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    os.write(fd, b'\x1b[?80h')
    start = time.monotonic()
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view[:65536]):]
    os.write(fd, b'\x1b[6n')
    answer = b''
    while not answer.endswith(b'R'):
        answer += os.read(fd, 64)
    seconds = time.monotonic() - start
finally:
    os.write(fd, b'\x1b[?80l')
    termios.tcsetattr(fd, termios.TCSANOW, saved)
pictures = data.count(b'\x1b\\')
open(sys.argv[2], 'w').write(f'{pictures / seconds:.1f}')
PY
for turn in 1 2 3; do
  for who in ours libsixel; do
    rm -f "$work/$who.rate"
    DISPLAY=$display timeout 60 "${xterm[@]}" -geometry 100x40 -e python3 "$work/stream.py" "$work/$who.six" "$work/$who.rate" \
      >/dev/null 2>&1 || true
  done
  echo "xterm 640 x 480, the 200 pictures streamed, turn $turn: ours $(cat "$work/ours.rate" 2>/dev/null || echo '-') a second," \
    "img2sixel's $(cat "$work/libsixel.rate" 2>/dev/null || echo '-')"
done
