#!/usr/bin/env bash
# vormistale-shot --gif as a user calls it: a clip another decoder
# (ImageMagick) composites to the same pictures as the PNG frames, progress
# only on a terminal, Ctrl-C and refusals that leave no file behind.
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
. "$source/tests/e2e/lib/common.sh"
shot=$build/vormistale-shot
work=$(mktemp -d /tmp/shot-gif.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$source/assets/texture.png" texture.png  # the default texture, read as a user's file
only_texture_left() { [ "$(ls -A)" = texture.png ]; }

"$shot" --gif 0.2 clip.gif --from 1193180 >out.txt 2>err.txt
check "clip: status 0" test $? -eq 0
check "clip: nothing said when the error output is not a terminal" test ! -s out.txt -a ! -s err.txt
check "clip: 10 frames of 320x200, 2 cs each" \
  test "$(identify -format '%W %H %T\n' clip.gif | sort | uniq -c | xargs)" = "10 320 200 2"
check "clip: loops for ever" sh -c "identify -verbose 'clip.gif[0]' | grep -q 'Iterations: 0'"
# frame k at 50 a second is the series' frame k; from one second on: frames 50 to 59
"$shot" --frames 60 --fps 50 series
convert clip.gif -coalesce +adjoin composited-%02d.png
differing=0
for k in $(seq 0 9); do
  [ "$(compare -metric AE "composited-0$k.png" "series/frame-$(printf %05d $((50 + k))).png" null: 2>&1)" = 0 ] ||
    differing=$((differing + 1))
done
check "clip: every composited frame is the PNG frame of its time ($differing differ)" test $differing -eq 0
# - is the standard output: the same clip, through a pipe.
"$shot" --gif 0.2 - --from 1193180 2>err.txt | cat >piped.gif
check "clip to -: the same clip through a pipe, nothing said" sh -c 'cmp -s piped.gif clip.gif && test ! -s err.txt'
rm -rf series composited-* clip.gif piped.gif out.txt err.txt

# On a terminal: a bar that counts the frames, erased at the end.
script -qfec "'$shot' --gif 2 tty.gif" /dev/null >tty.txt 2>&1
check "terminal: status 0" test $? -eq 0
check "terminal: the bar counts up to 100/100 frames" grep -q '100/100 frames' tty.txt
check "terminal: the line is erased at the end" test "$(tail -c 4 tty.txt | od -An -tx1 | xargs)" = "0d 1b 5b 4b"
rm -f tty.gif tty.txt

# On a terminal, Ctrl-C in the middle of a clip takes the bar away with it.
# (A job started with & has SIGINT ignored, as a shell without job control
# starts it: env gives it the default back, as an interactive shell would.)
script -qfec "exec env --default-signal=INT '$shot' --gif 600 tty.gif" /dev/null >tty.txt 2>&1 &
terminal=$!
wait_for 20 grep -q 'frames' tty.txt
pid=$(pgrep -P $terminal)
kill -INT $pid
wait_at_most 10 $terminal
check "terminal, interrupted: the bar was shown" grep -q '/30000 frames' tty.txt
check "terminal, interrupted: the line is erased at the end" test "$(tail -c 4 tty.txt | od -An -tx1 | xargs)" = "0d 1b 5b 4b"
rm -f tty.txt
check "terminal, interrupted: nothing left behind" only_texture_left

# Ctrl-C (SIGINT) or Ctrl-\ (SIGQUIT) in the middle of a long clip: no file,
# no temporary file, and the status of the signal.
for signal in INT QUIT; do
  (ulimit -c 0; exec env --default-signal=$signal "$shot" --gif 3600 long.gif 2>/dev/null) &
  pid=$!
  wait_for 20 sh -c 'ls -A | grep -q "^\.long\.gif\."'
  check "SIG$signal: the clip was being written under a temporary name" test $? -eq 0
  kill -$signal $pid
  wait_at_most 10 $pid
  rc=$?
  check "SIG$signal: ends as the signal does (status $rc)" test $rc -eq $((128 + $(kill -l $signal)))
  check "SIG$signal: nothing left behind" only_texture_left
done

# Under nohup (SIGHUP ignored from the start) a hangup leaves the clip running.
(trap '' HUP; exec "$shot" --gif 1 hup.gif 2>/dev/null) &
pid=$!
wait_for 20 sh -c 'ls -A | grep -q "^\.hup\.gif\."'
kill -HUP $pid
wait_at_most 60 $pid
check "SIGHUP ignored from the start: the clip is made all the same (status $?)" test -s hup.gif
rm -f hup.gif

refused_leaving_nothing() { # [run=CMD] [status=N] [says=TEXT] refused_leaving_nothing WHAT ARGS...: status 2 (or N), one line on stderr (holding TEXT), nothing on stdout, no file
  local what=$1; shift
  local before; before=$(ls -A)
  "${run:-$shot}" "$@" >"$work/../shot-gif-out.$$" 2>"$work/../shot-gif-err.$$"
  local rc=$?
  check "$what: status ${status:-2} (was $rc)" test $rc -eq "${status:-2}"
  check "$what: one line on stderr" test "$(wc -l <"$work/../shot-gif-err.$$")" -eq 1
  [ -z "${says:-}" ] || check "$what: says '$says'" grep -qF "$says" "$work/../shot-gif-err.$$"
  check "$what: nothing on stdout" test ! -s "$work/../shot-gif-out.$$"
  check "$what: no file left" test "$(ls -A)" = "$before"
  sed 's/^/    /' "$work/../shot-gif-err.$$"
  rm -f "$work/../shot-gif-out.$$" "$work/../shot-gif-err.$$"
}
refused_leaving_nothing "no SECONDS" --gif
refused_leaving_nothing "no OUT.gif" --gif 2
refused_leaving_nothing "two outputs" --gif 2 a.gif b.gif
refused_leaving_nothing "SECONDS zero" --gif 0 x.gif
refused_leaving_nothing "SECONDS negative" --gif -1 x.gif
refused_leaving_nothing "SECONDS with three decimals" --gif 1.005 x.gif
refused_leaving_nothing "SECONDS over an hour" --gif 3600.01 x.gif
refused_leaving_nothing "SECONDS not a number" --gif two x.gif
refused_leaving_nothing "delay under 2 cs" --gif 1 x.gif --delay 1
refused_leaving_nothing "delay over 65535 cs" --gif 1 x.gif --delay 65536
refused_leaving_nothing "--delay without a value" --gif 1 x.gif --delay
refused_leaving_nothing "--from not a number" --gif 1 x.gif --from soon
refused_leaving_nothing "a clip past the last tick" --gif 1 x.gif --from 9223372036854775807
says='unknown option --loop' refused_leaving_nothing "unknown option" --gif 1 x.gif --loop 3
refused_leaving_nothing "a folder that does not exist" --gif 0.1 missing/x.gif
echo text >plain
refused_leaving_nothing "under a plain file" --gif 0.1 plain/x.gif
rm plain
mkdir folder
says='cannot write folder: it is a folder' refused_leaving_nothing "OUT.gif is a folder" --gif 0.1 folder
rmdir folder
# A write that fails part-way (files limited to 100 kB): the tool itself
# ignores SIGXFSZ, so the write says why; a failed write is status 1.
limited() { (ulimit -f 100; exec "$shot" "$@"); }
run=limited status=1 says='cannot write big.gif: File too large' refused_leaving_nothing "the disk refusing more in the middle" --gif 5 big.gif

"$shot" --help >out.txt 2>err.txt
check "--help: status 0, the usage on stdout" test $? -eq 0 -a ! -s err.txt
check "--help: tells of --gif, --from and --delay" grep -q -- '--gif SECONDS OUT.gif \[--from TICKS\] \[--delay CS\]' out.txt
[ "$failures" -eq 0 ]
