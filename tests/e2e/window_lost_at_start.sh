#!/usr/bin/env bash
# The X server goes away while the demo opens its window, at moments spread
# over the whole start (from before it connects to just after the window
# shows): every run ends with one line on the error output saying why, the
# report and status 0. RUNS (default 10) sets how many moments are tried.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
runs=${RUNS:-10}

if ! command -v Xvfb >/dev/null && [ "$(id -u)" = 0 ]; then
  apt-get install -y -qq xvfb xdotool x11-utils >/dev/null 2>&1
fi
if ! command -v Xvfb >/dev/null; then echo "skipped: Xvfb cannot be installed here"; exit 77; fi
for t in xdotool xdpyinfo; do command -v "$t" >/dev/null || { echo "missing $t"; exit 1; }; done

work=$(mktemp -d /tmp/vormistale-lost.XXXXXX)
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/window.sh"
end() { # end PID: KILL at once (the X server's sudden end is the point), status collected
  [ -n "$1" ] && kill -KILL "$1" 2>/dev/null
  [ -n "$1" ] && wait "$1" 2>/dev/null
}
trap 'end "$ppid"; end "$xpid"; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }
run_demo() { # started, not waited for
  (cd "$work/run" && exec "$build/vormistale") >"$work/stdout" 2>"$work/stderr" </dev/null &
  ppid=$!
}

# How long the window takes to show here (a sanitizer build is slower).
start_x 1280x1024
began=$(now_us)
run_demo
until timeout 2 xdotool search --onlyvisible --pid "$ppid" >/dev/null 2>&1; do
  (($(now_us) - began < 20000000)) || { echo "FAIL: no window appeared"; cat "$work/stderr"; exit 1; }
  sleep 0.01
done
shown_us=$(($(now_us) - began))
end "$ppid"; ppid=''
end "$xpid"; xpid=''
echo "the window showed after $((shown_us / 1000)) ms"

declare -A said
for ((i = 0; i < runs; i++)); do
  at_us=$((shown_us * 11 / 10 * i / runs))  # up to a little past the window showing
  start_x 1280x1024
  run_demo
  sleep "$(printf '%d.%06d' $((at_us / 1000000)) $((at_us % 1000000)))"
  end "$xpid"; xpid=''
  if wait_for 10 gone; then
    wait "$ppid"; status=$?
  else
    status=hung; end "$ppid"
  fi
  ppid=''
  what="X gone at $((at_us / 1000)) ms"
  last=$(tail -n 1 "$work/stdout")
  line=$(cat "$work/stderr")
  if [ "$status" = 0 ] && [ "$(wc -l <"$work/stdout")" = 8 ] && [[ $last == *" frames per second." ]] &&
    [ "$(wc -l <"$work/stderr")" = 1 ] &&
    [[ $line =~ ^"vormistale: "("the display went away"( while the window opened)?|"no window on the display "\".*\"": it cannot be reached")$ ]]; then
    said[$line]=$((${said[$line]:-0} + 1))
  else
    fail "$what: status $status, report's last line \"$last\", error output: $(head -c 300 "$work/stderr")"
  fi
done
for line in "${!said[@]}"; do echo "${said[$line]} of $runs: $line"; done
((failures == 0)) || { echo "$failures of $runs runs failed"; exit 1; }
pass "$runs of $runs runs ended with one line, the report and status 0"
