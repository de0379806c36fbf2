#!/usr/bin/env bash
# The demo beside a texture.png that cannot be drawn: it says why and ends with
# status 1 before the display is opened. Run on a terminal (a pty): had the
# screen been opened, the terminal picture's escape sequences would show.
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
demo=$build/vormistale
command -v script >/dev/null || { echo "no script(1)"; exit 77; }
work=$(mktemp -d /tmp/unusable-texture.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
. "$source/tests/e2e/lib/common.sh"

run_case() { # run_case NAME EXPECTED_STDOUT EXPECTED_STDERR (stdout "" = nothing at all)
  local name=$1 want_out=$2 want_err=$3
  # Plain files for stdout and stderr apart...
  # A limit, so that a demo that waits on the file fails the case instead of hanging it.
  timeout 20 "$demo" >out.txt 2>err.txt </dev/null
  local rc=$?
  check "$name: status 1 (was $rc)" test $rc -eq 1
  check "$name: stdout" test "$(cat out.txt)" = "$want_out"
  if [ -n "$want_out" ]; then
    check "$name: stdout ends its line" test "$(tail -c 1 out.txt | od -An -c | tr -d ' ')" = '\n'
  else
    check "$name: nothing on stdout, not even a line end" test ! -s out.txt
  fi
  check "$name: stderr" test "$(cat err.txt)" = "$want_err"
  # ...and a terminal for both, as a person sees it.
  TERM=xterm-256color script -qec "timeout 20 $demo" typescript </dev/null >/dev/null 2>&1
  rc=$?
  check "$name: on a terminal, status 1 (was $rc)" test $rc -eq 1
  check "$name: on a terminal, no escape sequence (display never opened)" \
    test "$(tr -cd '\033' <typescript | wc -c)" -eq 0
  sed -n '2,$p' typescript | tr -d '\r' | grep -v '^Script done' | sed "s/^/    $name | /"
}

reason='vormistale: texture.png cannot be used: no image was loaded from it (it must be a complete 8-bit palette PNG, 256 pixels wide)'
printf 'this is a text file, not a picture\n' >texture.png
run_case "text file" "not a png?" "libpng error: PNG file corrupted by ASCII conversion
$reason"

printf '\x89P' >texture.png  # the start of a PNG signature, cut short
run_case "two-byte file" "couldn't read" "libpng error: Read Error
$reason"
# A picture with no palette: the loader says nothing, so neither does stdout.
if command -v convert >/dev/null; then
  convert -size 256x256 xc:gray50 -depth 8 -define png:color-type=0 -define png:bit-depth=8 texture.png
  run_case "grey PNG" "" 'vormistale: texture.png cannot be used: no palette was loaded from it (it must be a complete 8-bit palette PNG, 256 pixels wide)'
else
  fail "no ImageMagick convert to make a grey PNG"
fi
# Files that are no regular file, or cannot be opened: refused at once, with the reason.
rm -f texture.png
mkfifo texture.png
run_case "FIFO" "couldn't read" "texture.png: a FIFO, not a regular file
$reason"
rm -f texture.png
ln -s texture.png texture.png
run_case "symbolic link loop" "couldn't read" "texture.png: Too many levels of symbolic links
$reason"
rm -f texture.png

# png FILE COLOUR_TYPE CHANNELS [CHUNK_TYPE CHUNK_LENGTH]: a 256 x 256 PNG with a
# 256-entry palette chunk, or its header and then one chunk that claims
# CHUNK_LENGTH bytes and holds none.
png() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
name, colour, channels = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 256, 256, 8, colour, 0, 0, 0))
if len(sys.argv) > 4:
    out += struct.pack('>I', int(sys.argv[5], 0)) + sys.argv[4].encode()
else:
    rows = b''.join(b'\0' + bytes(range(256)) * channels for _ in range(256))
    out += chunk(b'PLTE', bytes(range(256)) * 3) + chunk(b'IDAT', zlib.compress(rows))
    out += chunk(b'IEND', b'')
open(name, 'wb').write(out)
PY
}
png texture.png 2 3
run_case "RGB PNG with a palette chunk" "" "texture.png: RGB colour; a texture must be a palette image
$reason"
png texture.png 3 1 tEXt 0x7fffffff
run_case "text chunk that claims 2 GB" "" "libpng warning: tEXt: chunk data is too large
libpng error: Read Error
$reason"
[ "$failures" -eq 0 ]
