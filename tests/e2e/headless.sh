#!/usr/bin/env bash
# With no display, output not a terminal and input at its end, the demo ends
# at once with the closing report and no frame drawn.
set -euo pipefail
build=$1
source=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
cd "$source/assets"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$build/vormistale" </dev/null >"$out" || status=$?
expected=$(printf '%s\n' \
  "                             Quarvenith" \
  "                         V O R M I S T A L E " \
  "" \
  "                       by Teodor K. Vasselind" \
  "" \
  "       Go to https://vormistale.example.org/ for more information." \
  "" \
  "0 frames per second.")
if [[ $status -ne 0 ]]; then
  echo "exit status $status, expected 0"
  exit 1
fi
if ! diff <(printf '%s\n' "$expected") "$out"; then
  echo "report differs (above: expected < > got)"
  exit 1
fi
echo "headless run: report as expected, status 0"
