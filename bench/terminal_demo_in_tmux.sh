#!/usr/bin/env bash
# The demo itself in a private tmux server of 200 x 60 true-colour cells, run
# as a person runs it: from a shell, with the terminal as its keyboard. Prints
# the CPU the demo and the tmux server spent over a few seconds of the run,
# then presses a key and checks the demo ended with its report.
#   bench/terminal_demo_in_tmux.sh build/vormistale [COLUMNSxROWS]
set -euo pipefail
if [ $# -lt 1 ] || [ "$1" = --help ]; then
  echo "usage: $0 PATH/TO/vormistale [COLUMNSxROWS]" >&2
  [ $# -ge 1 ] && exit 0 || exit 2
fi
demo=$(realpath "$1")
[ -x "$demo" ] || { echo "$0: $1 is not a program" >&2; exit 2; }
size=${2:-200x60}
seconds=4
work=$(mktemp -d)
server=vormistale-demo-$$
T=(tmux -L "$server" -f /dev/null)
trap '"${T[@]}" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

"${T[@]}" new-session -d -s demo -x "${size%x*}" -y "${size#*x}" -e COLORTERM=truecolor \
  "cd '$work' && '$demo'; touch '$work/done'; sleep 30"
"${T[@]}" set-option -g window-size manual
"${T[@]}" set-option -g status off
server_pid=$("${T[@]}" display-message -p '#{pid}')
demo_pid=
for _ in $(seq 100); do
  demo_pid=$(pgrep -P "$("${T[@]}" display-message -p '#{pane_pid}')" -x "$(basename "$demo" | cut -c1-15)" || true)
  [ -n "$demo_pid" ] && break
  sleep 0.05
done
[ -n "$demo_pid" ] || { echo "$0: the demo did not start" >&2; exit 1; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
sleep 1.5  # past the start-up
demo_before=$(ticks "$demo_pid"); server_before=$(ticks "$server_pid"); start=$(date +%s.%N)
sleep "$seconds"
demo_after=$(ticks "$demo_pid"); server_after=$(ticks "$server_pid"); end=$(date +%s.%N)
"${T[@]}" send-keys x
for _ in $(seq 100); do [ -e "$work/done" ] && break; sleep 0.05; done
[ -e "$work/done" ] || { echo "$0: the demo did not end when a key was pressed" >&2; exit 1; }
report=$("${T[@]}" capture-pane -p -t demo | grep 'frames per second' || true)
[ -n "$report" ] || { echo "$0: the demo ended without its report" >&2; exit 1; }
hz=$(getconf CLK_TCK)
echo "terminal $size, true colour, the demo at a shell"
awk -v d="$((demo_after - demo_before))" -v t="$((server_after - server_before))" -v hz="$hz" -v s="$start" -v e="$end" \
  'BEGIN { printf "demo:        %.4f of a core\ntmux server: %.4f of a core\n", d / hz / (e - s), t / hz / (e - s) }'
echo "$report" | sed 's/^ *//'
