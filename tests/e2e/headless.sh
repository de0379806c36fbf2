#!/usr/bin/env bash
# With no display, output not a terminal and input at its end, the demo ends
# at once with the closing report and no frame drawn. Where the report cannot
# be written (a full disk, a closed output) it says so in one line, status 1.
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

# lost_report HOW WHY: the run with its output HOW says "the report could not be written: WHY".
lost_report() {
  local status=0 said
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY bash -c "exec \"\$0\" </dev/null $1" "$build/vormistale" 2>&1 >/dev/null) || status=$?
  if [[ $status -ne 1 ]]; then echo "output $1: exit status $status, expected 1"; exit 1; fi
  if [[ $said != "vormistale: the report could not be written: $2" ]]; then
    echo "output $1: the error output said [$said]"; exit 1
  fi
  echo "output $1: one line, status 1"
}
lost_report '>/dev/full' 'No space left on device'
lost_report '>&-' 'Bad file descriptor'

# The demo has no options: any argument, --help included, is ignored and the
# run is the same.
env -u DISPLAY -u WAYLAND_DISPLAY "$build/vormistale" --help extra </dev/null >"$out" || { echo "with arguments: status $?"; exit 1; }
diff <(printf '%s\n' "$expected") "$out" >/dev/null || { echo "arguments changed the run"; exit 1; }
echo "arguments ignored"
