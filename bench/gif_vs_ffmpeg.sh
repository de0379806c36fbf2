#!/usr/bin/env bash
# bench/gif_vs_ffmpeg.sh [BUILD [SECONDS]]: the same frames of the demo (50 a
# second, from time 0, the default texture) as a GIF from vormistale-shot --gif
# and from ffmpeg -framerate 50 -i frame-%05d.png out.gif: the sizes, the
# times, and whether each file composites back to the PNG frames exactly
# (decoded by ImageMagick and by ffmpeg). Needs ffmpeg and ImageMagick.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-5}
frames=$((seconds * 50))
for tool in ffmpeg convert; do
  command -v $tool >/dev/null || { echo "gif_vs_ffmpeg: $tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d /tmp/gif-vs-ffmpeg.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/assets/texture.png" .
"$build/vormistale-shot" --frames $frames --fps 50 frames

timed() { # timed COMMAND...: runs it, prints its wall time in milliseconds
  local start=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1
  echo $(((${EPOCHREALTIME/./} - start) / 1000))
}
ours_time=$(timed "$build/vormistale-shot" --gif "$seconds" ours.gif)
ffmpeg_time=$(timed ffmpeg -loglevel error -framerate 50 -i frames/frame-%05d.png ffmpeg.gif)

# The pictures as RGB, every frame composited, by two decoders.
convert 'frames/frame-*.png' rgb:- | md5sum | cut -c1-32 >truth.md5
lossless() { # lossless GIF: "yes" when both decoders give the PNG frames' pixels
  local im ff
  im=$(convert "$1" -coalesce rgb:- | md5sum | cut -c1-32)
  ff=$(ffmpeg -loglevel error -i "$1" -fps_mode passthrough -f rawvideo -pix_fmt rgb24 - | md5sum | cut -c1-32)
  if [ "$im" = "$(cat truth.md5)" ] && [ "$ff" = "$(cat truth.md5)" ]; then echo yes; else echo NO; fi
}
pngs=$(cat frames/*.png | wc -c)
printf '%d frames (%d s at 50 a second), 320 x 200; the PNG frames: %d bytes\n' $frames "$seconds" "$pngs"
printf '%-24s %10s %8s %9s\n' "" bytes ms lossless
printf '%-24s %10d %8d %9s\n' "vormistale-shot --gif" "$(stat -c %s ours.gif)" "$ours_time" "$(lossless ours.gif)"
printf '%-24s %10d %8d %9s\n' "ffmpeg (baseline)" "$(stat -c %s ffmpeg.gif)" "$ffmpeg_time" "$(lossless ffmpeg.gif)"
