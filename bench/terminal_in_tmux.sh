#!/usr/bin/env bash
# The terminal frame-loop benchmark as a person would meet it: in a private
# tmux server of 200 x 60 true-colour cells. Prints the benchmark's figures
# (the demo's CPU, frames, pictures the terminal was sent completely each
# second, bytes a picture) beside the CPU the tmux server spent meanwhile.
#   bench/terminal_in_tmux.sh build/bench/vormistale_bench [COLUMNSxROWS]
set -euo pipefail
if [ $# -lt 1 ] || [ "$1" = --help ]; then
  echo "usage: $0 PATH/TO/vormistale_bench [COLUMNSxROWS]" >&2
  [ $# -ge 1 ] && exit 0 || exit 2
fi
bench=$(realpath "$1")
size=${2:-200x60}
work=$(mktemp -d)
server=vormistale-bench-$$
T=(tmux -L "$server" -f /dev/null)
trap '"${T[@]}" kill-server 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

"${T[@]}" new-session -d -s bench -x "${size%x*}" -y "${size#*x}" -e COLORTERM=truecolor \
  "${PRE:-}sleep 1; '$bench' --benchmark_filter=terminalFrameLoopCost --benchmark_out='$work/out.json' \
   --benchmark_out_format=json; touch '$work/done'; sleep 30"
"${T[@]}" set-option -g window-size manual
"${T[@]}" set-option -g status off
pid=$("${T[@]}" display-message -p '#{pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks); start=$(date +%s.%N)
for _ in $(seq 600); do [ -e "$work/done" ] && break; sleep 0.05; done
after=$(ticks); end=$(date +%s.%N)
[ -e "$work/done" ] || { echo "$0: the benchmark did not finish" >&2; exit 1; }

figure() { grep -o "\"$1\": [0-9.e+-]*" "$work/out.json" | head -n 1 | awk '{print $2}'; }
echo "terminal $size, true colour"
printf 'demo:        %.4f of a core, %.2f frames a second\n' "$(figure cpu_per_wall_s)" "$(figure frames_per_s)"
printf 'terminal:    %.1f pictures a second written completely, %.0f bytes a picture\n' \
  "$(figure pictures_per_s)" "$(figure bytes_per_picture)"
awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$start" -v e="$end" \
  'BEGIN { printf "tmux server: %.4f of a core (while the benchmark ran, start-up included)\n", t / hz / (e - s) }'
