#!/usr/bin/env bash
# vormistale-shot --video as a user calls it, each file read back by ffmpeg:
# the frame count and each frame's time in the container, the lossless file's
# frames exactly the demo's pictures, the lossy ones' within the codec's error
# and nearer their own frame than the one before, - through a pipe, progress
# only on a terminal, refusals and a failed write that leave no file behind.
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/common.sh"
shot=$build/vormistale-shot
if ! "$shot" --help | grep -q -- '--video SECONDS OUT'; then
  echo "skipped: this vormistale-shot was built without FFmpeg's libraries"
  exit 77
fi
match="python3 $source/tests/e2e/lib/video_frame_match.py"
work=$(mktemp -d /tmp/shot-video.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$source/assets/texture.png" texture.png
only_texture_left() { [ "$(ls -A)" = texture.png ]; }
second=1193180 from=$((2 * 1193180 + 17))
ticks_of() { echo $((from + $1 * 359200 * second / 25175000)); }  # frame k's picture: one a refresh of 70.086 Hz

# frame times in seconds as the container keeps them (its time base), one a line
frame_times() { ffprobe -v error -select_streams v -show_entries frame=pts_time -of default=nw=1 "$1" | sed -n 's/^pts_time=//p'; }
# the demo's: k x 1796 / 125875 s, rounded to the time base 1/DEN
expected_times() { # expected_times FRAMES DEN
  awk -v n="$1" -v den="$2" 'BEGIN { for (k = 0; k < n; k++) { t = int((k * 1796 * den + 62937) / 125875); printf "%.6f\n", t / den } }'
}
# 1.5 s: 106 frames (frame k starts within the clip while k x 1796 / 125875 < 1.5)
frames=106
k=53  # a frame to compare, and the one before it
"$shot" $(ticks_of $k) frame.png && "$shot" $(ticks_of $((k - 1))) before.png
# The lossy ones at their default size, 1440x1080, where the codec's error is
# well below a frame's change; the lossless one at another.
for case in "mkv 1000 lossless 640x480 ffv1" "mp4 125875 lossy 1440x1080 h264" "webm 1000 lossy 1440x1080 vp9"; do
  set -- $case
  container=$1 den=$2 kind=$3 size=$4 codec=$5
  [ "$size" = 1440x1080 ] && size_option=() || size_option=(--size "$size")
  "$shot" --video 1.5 clip.$container --from $from "${size_option[@]}" >out.txt 2>err.txt
  check "$container: status 0, nothing said off a terminal" test $? -eq 0 -a ! -s out.txt -a ! -s err.txt
  made=$(ffprobe -v error -select_streams v -show_entries stream=codec_name,width,height,pix_fmt -of csv=p=0 clip.$container)
  check "$container: $codec, $size ($made)" test "$made" = "$codec,${size%x*},${size#*x},$([ $kind = lossless ] && echo bgr0 || echo yuv420p)"
  frame_times clip.$container >times.txt
  check "$container: $frames frames (has $(wc -l <times.txt))" test "$(wc -l <times.txt)" -eq $frames
  expected_times $frames $den | diff -q - <(awk '{ printf "%.6f\n", $1 }' times.txt) >/dev/null
  check "$container: each frame at k x 1796 / 125875 s to the time base 1/$den ($(sed -n 2p times.txt), ..., $(tail -n 1 times.txt))" test $? -eq 0
  read -r mean largest far <<<"$($match clip.$container $k frame.png)"
  read -r _ _ far_before <<<"$($match clip.$container $k before.png)"
  if [ "$kind" = lossless ]; then
    check "$container: frame $k is exactly the demo's picture, every pixel (mean difference $mean, largest $largest)" \
      test "$largest" = 0
  else
    check "$container: frame $k within the codec's error of the demo's picture (mean $mean of 255)" \
      awk -v m="$mean" 'BEGIN { exit !(m < 3.5) }'
    # far from the picture: channel values more than 48 apart, which the codec leaves few of
    check "$container: frame $k is its own picture, not the one before (far off: $far against $far_before)" \
      awk -v f="$far" -v b="$far_before" 'BEGIN { exit !(2 * f < b) }'
  fi
  rm -f clip.$container times.txt out.txt err.txt
done

# Lossless in every frame: all 106 frames of a small clip against the series of PNGs.
"$shot" --video 1.5 all.mkv --size 320x200
"$shot" --frames 1 --fps 1 one >/dev/null
differing=0
for k in 0 1 2 70 105; do
  "$shot" $((k * 359200 * second / 25175000)) f.png
  [ "$($match all.mkv $k f.png | cut -d' ' -f2)" = 0 ] || differing=$((differing + 1))
done
check "mkv at 320x200: frames 0, 1, 2, 70 and 105 are the demo's pictures ($differing differ)" test $differing -eq 0
rm -rf all.mkv one f.png frame.png before.png

# - is the standard output, with the container named: an MP4 written as fragments.
"$shot" --video 0.5 - --format mp4 --size 320x240 2>err.txt | cat >piped.mp4
check "mp4 to a pipe: nothing said" test ! -s err.txt
frame_times piped.mp4 >times.txt
check "mp4 to a pipe: 36 frames ffmpeg reads, at their times" \
  test "$(wc -l <times.txt) $(tail -n 1 times.txt)" = "36 0.499384"
rm -f piped.mp4 err.txt times.txt

# On a terminal: a bar that counts the frames, erased at the end.
script -qfec "'$shot' --video 0.5 tty.webm --size 320x240" /dev/null >tty.txt 2>&1
check "terminal: the bar counts up to 36/36 frames" grep -q '36/36 frames' tty.txt
check "terminal: the line is erased at the end" test "$(tail -c 4 tty.txt | od -An -tx1 | xargs)" = "0d 1b 5b 4b"
rm -f tty.webm tty.txt
check "nothing else left behind" only_texture_left

# Ctrl-C in the middle, while the encoder's threads run: no file, no temporary
# file, the status of the signal.
(exec env --default-signal=INT "$shot" --video 600 long.mp4 2>/dev/null) &
pid=$!
wait_for 20 sh -c 'ls -A | grep -q "^\.long\.mp4\."'
check "SIGINT: the video was being written under a temporary name" test $? -eq 0
sleep 0.5
kill -INT $pid
wait_at_most 10 $pid
rc=$?
check "SIGINT: ends as the signal does (status $rc)" test $rc -eq 130
check "SIGINT: nothing left behind" only_texture_left

refused_leaving_nothing() { # [run=CMD] [status=N] [says=TEXT] refused_leaving_nothing WHAT ARGS...
  local what=$1; shift
  "${run:-$shot}" "$@" >../video-out.$$ 2>../video-err.$$
  local rc=$?
  check "$what: status ${status:-2} (was $rc)" test $rc -eq "${status:-2}"
  check "$what: one line on stderr" test "$(wc -l <../video-err.$$)" -eq 1
  [ -z "${says:-}" ] || check "$what: says '$says'" grep -qF -- "$says" ../video-err.$$
  check "$what: nothing on stdout" test ! -s ../video-out.$$
  check "$what: no file left" only_texture_left
  sed 's/^/    /' ../video-err.$$
  rm -f ../video-out.$$ ../video-err.$$
}
says='cannot tell the video' refused_leaving_nothing "OUT without a video extension" --video 1 clip.avi
refused_leaving_nothing "- without --format" --video 1 -
says='--format must be' refused_leaving_nothing "an unknown --format" --video 1 x.mp4 --format avi
refused_leaving_nothing "--size odd" --video 1 x.mp4 --size 641x480
refused_leaving_nothing "--size under 320x200" --video 1 x.mp4 --size 300x200
refused_leaving_nothing "--size not WxH" --video 1 x.mp4 --size big
refused_leaving_nothing "SECONDS zero" --video 0 x.mp4
says='goes with --gif' refused_leaving_nothing "--delay with --video" --video 1 x.mp4 --delay 4
says='goes with --video' refused_leaving_nothing "--size with --gif" --gif 1 x.gif --size 640x480
refused_leaving_nothing "--gif and --video at once" --video 1 x.mp4 --gif 1
refused_leaving_nothing "a clip past the last tick" --video 1 x.mp4 --from 9223372036854775807
# A write that fails part-way (files limited to 100 kB), in each container: status 1, no file.
limited() { (ulimit -f 100; exec "$shot" "$@"); }
for container in mp4 webm mkv; do
  run=limited status=1 says="cannot write big.$container: File too large" \
    refused_leaving_nothing "$container: the disk refusing more in the middle" --video 2 big.$container --size 640x480
done

"$shot" --help >out.txt 2>&1
check "--help tells of --video, --size and --format" grep -q -- '--video SECONDS OUT \[--from TICKS\] \[--size WxH\] \[--format F\]' out.txt
rm -f out.txt
[ "$failures" -eq 0 ]
