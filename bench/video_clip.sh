#!/usr/bin/env bash
# bench/video_clip.sh [BUILD [SECONDS [SIZE]]]: vormistale-shot --video for
# each container (the default texture, from time 0, 1440x1080 unless SIZE):
# the time, the size, the bit rate, and beside each the baseline, the ffmpeg
# command line encoding the same frames with the same encoder and settings
# from the lossless file already made (so without drawing them). Needs ffmpeg.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-10} size=${3:-1440x1080}
command -v ffmpeg >/dev/null || { echo "video_clip: ffmpeg is not installed" >&2; exit 2; }
work=$(mktemp -d /tmp/video-clip.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/assets/texture.png" .
timed() { # timed COMMAND...: runs it, prints its wall time in milliseconds
  local start=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1
  echo $(((${EPOCHREALTIME/./} - start) / 1000))
}
baseline() { # the same encoder through the ffmpeg command line
  case $1 in
    mp4) ffmpeg -v error -y -i ours.mkv -c:v libx264 -preset veryfast -crf 22 -maxrate 5.5M -bufsize 11M -pix_fmt yuv420p ffmpeg.mp4 ;;
    webm) ffmpeg -v error -y -i ours.mkv -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -row-mt 1 -tile-columns 2 -b:v 6M -pix_fmt yuv420p ffmpeg.webm ;;
    mkv) ffmpeg -v error -y -i ours.mkv -c:v ffv1 -level 3 -slices 30 -coder 0 -slicecrc 1 ffmpeg-again.mkv ;;
  esac
}
printf '%s s at 70.086 frames a second, %s, %s processors\n' "$seconds" "$size" "$(nproc)"
printf '%-6s %10s %8s %10s   %s\n' "" bytes ms Mbit/s "ffmpeg from the lossless file: ms, bytes"
for container in mkv mp4 webm; do
  ms=$(timed "$build/vormistale-shot" --video "$seconds" ours.$container --size "$size")
  bytes=$(stat -c %s ours.$container)
  base_ms=$(timed baseline $container)
  base=$(ls ffmpeg*.$container)
  printf '%-6s %10d %8d %10.2f   %d, %d\n' $container "$bytes" "$ms" "$(awk -v b="$bytes" -v s="$seconds" 'BEGIN { printf "%f", b * 8 / s / 1000000 }')" \
    "$base_ms" "$(stat -c %s "$base")"
  rm -f ffmpeg*.$container
done
