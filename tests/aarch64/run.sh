#!/usr/bin/env bash
# tests/aarch64/run.sh build|frames NATIVE_BUILD AARCH64_BUILD: builds the frame
# tool for aarch64 (tools/build-aarch64.sh), or compares its frames, run
# through qemu-user, with the native tool's (frames.test.js). Skips (status
# 77) where the cross compiler or qemu-user is missing: ./test.sh installs both.
set -u
here=$(cd "$(dirname "$0")" && pwd)
native=$(cd "$2" && pwd)
arm=$3
for program in aarch64-linux-gnu-g++ qemu-aarch64; do
  command -v "$program" >/dev/null || { echo "no $program (g++-aarch64-linux-gnu, qemu-user)"; exit 77; }
done
case $1 in
  build) exec "$here/../../tools/build-aarch64.sh" "$arm" ;;
  frames) AARCH64_BUILD=$arm NATIVE_BUILD=$native exec node --test "$here/frames.test.js" ;;
esac
