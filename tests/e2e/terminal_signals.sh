#!/usr/bin/env bash
# Signals to the real binary while its picture is up in a terminal (a private
# tmux server), under bash and under dash, which does not reset the terminal
# after a job: Ctrl-\ ends the run like a key (report, status 0); a signal
# whose default ends the process still ends it that way, but first the
# terminal is given back: main screen, cursor shown, settings as before.
# Then TERM=dumb and TERM unset: no picture at all, the run is headless there.
# Usage: terminal_signals.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
# A fault under the sanitizers: their report, on the terminal given back.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
. "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.sh"

# One idle session keeps the server up between the cases: a new session
# started while the server is ending after the last one fails.
"${T[@]}" new-session -d -s keep -x 20 -y 5 sleep 3600 || { echo "tmux does not start"; exit 1; }

screen_has() { text -S - -E - | grep -Eq "$1"; }  # the history too: a report may scroll
in_alt() { [ "$(fmt '#{alternate_on}')" = 1 ]; }
ended() { screen_has '^e2e-tty='; }

# start SHELL [ENV...]: a new 100 x 30 session running SHELL (bash or dash), which runs the
# demo with ENV; afterwards the shell prints the status and whether stty is as before.
start() {
  local shell=$1; shift
  [ "$shell" = bash ] && shell='bash --norc --noprofile'
  "${T[@]}" new-session -d -s "$session" -x 100 -y 30 -c "$work" \
    -e HISTFILE= -e ENV= -e COLORTERM=truecolor $shell || { fail "$session: no tmux session"; return 1; }
  [ -n "$sock" ] || sock=$(fmt '#{socket_path}')
  # dash as root keeps its own prompt: set ours from inside.
  "${T[@]}" send-keys -t "=$session:" -l "PS1='e2e\$ '"
  "${T[@]}" send-keys -t "=$session:" Enter
  wait_for 10 screen_has '^e2e\$( |$)' || { fail "$session: no shell prompt"; return 1; }
  local line="s0=\$(stty -g); $* $(printf '%q' "$build/vormistale"); echo e2e-exit=\$?;"
  line+=' [ "$(stty -g)" = "$s0" ] && echo e2e-tty=same || echo e2e-tty=changed'
  "${T[@]}" send-keys -t "=$session:" -l "$line"
  "${T[@]}" send-keys -t "=$session:" Enter
}
# The demo's process: the one child of the pane's shell.
demo_pid() { ps -o pid= --ppid "$(fmt '#{pane_pid}')" | tr -d ' ' | head -n 1; }

# restored: the terminal as the shell had it.
check_restored() {
  [ "$(fmt '#{alternate_on}')" = 0 ] && pass "$session: main screen again" || fail "$session: still in the alternate screen"
  [ "$(fmt '#{cursor_flag}')" = 1 ] && pass "$session: cursor shown" || fail "$session: cursor left hidden"
  screen_has '^e2e-tty=same$' && pass "$session: stty settings as before" || fail "$session: stty settings changed"
}
check_report() { # check_report [echoed]: the line typed echoed an empty line first
  local report
  report=$(text -S - -E - | awk '/^e2e\$ s0=/{on=1; next} /^e2e-exit=/{on=0} on')
  [ "${1:-}" = echoed ] && report=$(printf '%s\n' "$report" | sed '1{/^$/d}')
  if [ "$(printf '%s\n' "$report" | wc -l)" = 8 ] &&
    printf '%s\n' "$report" | tail -n 1 | grep -Eq '^[0-9.e+-]+ frames per second\.$'; then
    pass "$session: report: $(printf '%s\n' "$report" | tail -n 1)"
  else fail "$session: no report of 8 lines:"$'\n'"$report"; fi
}
status_is() { # status_is ALLOWED...: the shell's e2e-exit= is one of them
  local got
  got=$(text -S - -E - | grep -m1 '^e2e-exit=' | cut -d= -f2)
  for want in "$@"; do [ "$got" = "$want" ] && { pass "$session: status $got"; return; }; done
  fail "$session: status [$got], not one of: $*"
}

# signal_case SHELL NAME HOW STATUS...: the picture up, then HOW (a tmux key,
# or a signal name sent to the demo); STATUS: what the shell may see.
signal_case() {
  local shell=$1 name=$2 how=$3; shift 3
  session=$shell-$name
  start "$shell" || return
  if ! wait_for 10 in_alt; then fail "$session: never in the alternate screen"; "${T[@]}" kill-session -t "=$session"; return; fi
  sleep 0.5  # a few pictures
  case $how in
    C-*) "${T[@]}" send-keys -t "=$session:" "$how" ;;
    *) local pid; pid=$(demo_pid); [ -n "$pid" ] && kill -s "$how" "$pid" || fail "$session: no demo process" ;;
  esac
  if wait_for 10 ended; then pass "$session: ended by $how"
  else fail "$session: still running 10 s after $how"; kill -KILL "$(demo_pid)" 2>/dev/null; wait_for 3 ended; fi
  [ "$1" = 0 ] && check_report
  status_is "$@"
  check_restored
  "${T[@]}" kill-session -t "=$session" 2>/dev/null
}

shells=(bash)
if command -v dash >/dev/null; then shells+=(dash); else echo "not checked: dash (not installed)"; fi
for shell in "${shells[@]}"; do
  signal_case "$shell" quit 'C-\' 0
  signal_case "$shell" usr1 USR1 138
done
# With the picture up, every signal whose default ends the process is caught
# (SigCgt in /proc/PID/status): each one gives the terminal back first.
caught_case() {
  session=caught
  start bash || return
  if ! wait_for 10 in_alt; then fail "$session: never in the alternate screen"; "${T[@]}" kill-session -t "=$session"; return; fi
  sleep 0.3
  local pid mask missing=''
  pid=$(demo_pid)
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  if [ -z "$mask" ]; then fail "$session: no caught-signal mask for the demo"; else
    # Default action: terminate or core dump. SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run instead.
    local name number
    for name in HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT XCPU XFSZ VTALRM PROF IO PWR SYS; do
      number=$(kill -l "$name")
      (( (0x$mask >> (number - 1)) & 1 )) || missing+=" SIG$name"
    done
    for ((number = $(kill -l RTMIN); number <= $(kill -l RTMAX); number++)); do
      (( (0x$mask >> (number - 1)) & 1 )) || missing+=" $number"
    done
    [ -z "$missing" ] && pass "$session: every signal that would end it is caught, SIGRTMIN to SIGRTMAX too" ||
      fail "$session: not caught:$missing"
  fi
  "${T[@]}" send-keys -t "=$session:" x
  wait_for 10 ended || fail "$session: a key did not end it"
  "${T[@]}" kill-session -t "=$session" 2>/dev/null
}
caught_case
signal_case bash abort ABRT 134
# Sent, or met: the default ends it with a core (139), or the sanitizer's report does (1).
signal_case bash segv SEGV 139 1
signal_case bash alarm ALRM 142

# A terminal that cannot show the picture: run headless there, the report on
# the terminal, a line typed (standard input) ends it.
for term in dumb unset; do
  session=term-$term
  [ $term = dumb ] && how='env TERM=dumb' || how='env -u TERM'
  start bash "$how" || continue
  wait_for 10 eval '[ -n "$(demo_pid)" ]'
  sleep 1
  in_alt && fail "$session: picture screen on a terminal that cannot show it" || pass "$session: no picture screen"
  "${T[@]}" capture-pane -p -e -t "=$session:" >"$work/$session.ans"
  grep -q $'\e\\[[0-9;]*m' "$work/$session.ans" && fail "$session: colours sent" || pass "$session: no colours"
  ended && fail "$session: ended before any input"
  "${T[@]}" send-keys -t "=$session:" Enter
  if wait_for 10 ended; then pass "$session: a line ended it"; else fail "$session: did not end"; fi
  check_report echoed
  status_is 0
  check_restored
  "${T[@]}" kill-session -t "=$session" 2>/dev/null
done

[ $failures = 0 ] && { echo "all passed"; exit 0; }
echo "$failures failed"; exit 1
