#!/usr/bin/env bash
# What each tool does with every kind of thing at its output path, as root
# (who may replace what a user cannot) and as an ordinary user: a file or a
# new name is written whole, a link's target is replaced and the link kept,
# standard output, FIFOs and devices are written in place, and a folder, a
# socket or a disk is refused. Nothing that is not a plain file is replaced.
#
# The devices are nodes of the machine's null and full devices made in the
# test's own folder (as root), so that a fault cannot take /dev/null with it;
# the ordinary user, who cannot replace anything in /dev, writes to /dev itself.
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
shot=$build/vormistale-shot maker=$build/vormistale-texture
. "$source/tests/e2e/lib/common.sh"
work=$(mktemp -d /tmp/output-places.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
convert -size 16x16 plasma:fractal "$work/photo.png"
cp "$source/assets/texture.png" "$work/texture.png"

# The tools, called OUT last: a frame, or a texture from a small photo. The
# texture is made the plain way: where it goes does not depend on how its
# palette is chosen, and the plain way is many times quicker.
shot_to() { "${as[@]}" "$shot" 0 "$@"; }
maker_to() { "${as[@]}" "$maker" --plain photo.png "$@"; }
kind() { stat -c %F "$1" 2>/dev/null; }
no_temporary() { test -z "$(ls -A | grep '^\.')"; }
is_png() { test "$(head -c 8 "$1" | od -An -tx1 | xargs)" = "89 50 4e 47 0d 0a 1a 0a"; }

ends() { # ends STATUS WHAT TOOL ARGS...: TOOL ARGS ends with STATUS, one line on stderr when it is not 0
  local want=$1 what=$2; shift 2
  "$@" >out.bin 2>err.txt
  local rc=$?
  check "$who, $tool: $what: status $want (was $rc)" test $rc -eq "$want"
  if [ "$want" -ne 0 ]; then
    check "$who, $tool: $what: one line on stderr" test "$(wc -l <err.txt)" -eq 1
    sed 's/^/    /' err.txt
  fi
}

places() { # places TOOL: every case in the current folder, run as "${as[@]}"
  tool=$1 run=${1}_to
  rm -rf -- * .[!.]* 2>/dev/null
  cp "$work/photo.png" "$work/texture.png" .
  echo old >old.png
  [ "$stdout_link" = stdout ] && ln -s /proc/self/fd/1 stdout  # root's own, beside the files
  mkdir -p sub && echo old >sub/target.png && ln -s sub/target.png link.png
  mkfifo fifo && mkdir folder && python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("socket")'
  [ "$who" = root ] || chown -hR 65534:65534 .  # the user's own folder and files

  ends 0 "a new name" $run new.png
  check "$who, $tool: a new name: a PNG" is_png new.png

  ends 0 "a file already there" $run old.png
  check "$who, $tool: a file already there: replaced by the PNG" is_png old.png
  check "$who, $tool: no temporary file left" no_temporary

  ends 0 "a link" $run link.png
  check "$who, $tool: a link: the file it points to is the PNG" is_png sub/target.png
  check "$who, $tool: a link: still a link to it" test "$(readlink link.png)" = sub/target.png

  ends 0 "- (standard output)" $run -
  check "$who, $tool: -: the PNG on standard output" is_png out.bin

  # The process's own standard output named through /proc: the shell's file
  # gets the bytes, in place (the same file, not one put in its place).
  : >shell.png
  inode=$(stat -c %i shell.png)
  "$run" "$stdout_link" >shell.png 2>err.txt
  check "$who, $tool: $stdout_link to a file: status $?" test -s shell.png
  check "$who, $tool: $stdout_link to a file: the PNG, in the shell's own file" \
    sh -c 'test "$(stat -c %i shell.png)" = "$1" && head -c 8 shell.png | od -An -tx1 | grep -q "89 50 4e 47"' _ "$inode"
  check "$who, $tool: $stdout_link: still a link" test -L "$stdout_link"
  "$run" "$stdout_link" 2>err.txt | head -c 8 >piped.bin
  check "$who, $tool: $stdout_link to a pipe: the PNG comes through" is_png piped.bin

  cat fifo >from-fifo.bin &
  ends 0 "a FIFO" $run fifo
  wait_at_most 10 $!
  check "$who, $tool: a FIFO: the PNG comes through it" is_png from-fifo.bin
  check "$who, $tool: a FIFO: still a FIFO" test -p fifo

  ends 0 "the null device" $run "$null"
  check "$who, $tool: the null device: still a character device" test -c "$null"
  ends 1 "the full device" $run "$full"
  check "$who, $tool: the full device: says so" grep -q "cannot write $full: No space left on device" err.txt
  check "$who, $tool: the full device: still a character device" test -c "$full"

  ends 2 "a socket" $run socket
  check "$who, $tool: a socket: still a socket" test -S socket
  if [ -n "$disk" ]; then
    ends 2 "a disk" $run "$disk"
    check "$who, $tool: a disk: still a block device" test -b "$disk"
  fi
  ends 2 "a folder" $run folder
  check "$who, $tool: a folder: still empty" test -z "$(ls -A folder)"

  for length in 248 255; do
    name=$(printf "%0${length}d" 0)
    ends 0 "a name of $length characters" $run "$name"
    check "$who, $tool: a name of $length characters: written" is_png "$name"
  done
  check "$who, $tool: no temporary file left at the end" no_temporary
}

# As root, in a folder of root's.
mkdir "$work/root" && cd "$work/root" || exit 1
who=root as=() stdout_link=stdout
if mknod null c 1 3 2>/dev/null && mknod full c 1 7 2>/dev/null; then
  mkdir -p "$work/dev" && mv null full "$work/dev/"
  null=$work/dev/null full=$work/dev/full
  # A block device of a number set aside for local use, which no driver holds.
  disk=$work/dev/disk
  mknod "$disk" b 240 0 2>/dev/null || disk=
  for t in shot maker; do places $t; done
else
  echo "skipped as root: no device nodes can be made here"
fi

# As an ordinary user (nobody), in a folder of theirs, with /dev itself.
if setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
  mkdir "$work/user" && chown 65534:65534 "$work/user" && cd "$work/user" || exit 1
  who=user as=(setpriv --reuid=65534 --regid=65534 --clear-groups --) stdout_link=/dev/stdout
  null=/dev/null full=/dev/full disk=
  for t in shot maker; do places $t; done
else
  echo "skipped as an ordinary user: setpriv cannot drop to one here"
fi
[ "$failures" -eq 0 ]
