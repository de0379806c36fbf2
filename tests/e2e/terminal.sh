#!/usr/bin/env bash
# The real binary in a terminal: a private tmux server runs a shell, the shell
# runs vormistale. Checks that the picture is drawn as half-block cells in the
# alternate screen, fitted again when the terminal is resized, that one key
# ends the run with the eight-line report and status 0, that the terminal
# comes back as it was and that the key reaches the shell afterwards; then the
# same with COLORTERM unset, which gives 256-colour cells.
# Usage: terminal.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
. "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.sh"

last_line() { text | grep -v '^$' | tail -n 1; }
half_block_lines() { # lines of the pane made of COLUMNS block cells (upper, lower or full) and nothing else
  "${T[@]}" capture-pane -p -t "=$session:" | grep -c "^\(▀\|▄\|█\)\{$1\}$"
}

# run NAME ENV...: one run of the demo from the shell prompt of a new 200 x 60 session.
run() {
  session=$1; shift
  "${T[@]}" new-session -d -s "$session" -x 200 -y 60 -c "$work" \
    -e PS1='e2e$ ' -e HISTFILE= -e COLORTERM=truecolor bash --norc --noprofile || { fail "no tmux session"; return; }
  [ -n "$sock" ] || sock=$(fmt '#{socket_path}')
  "${T[@]}" set-option -g window-size manual
  wait_for 10 screen_has '^e2e\$( |$)' || { fail "no shell prompt"; return; }

  local line="s0=\$(stty -g); $* $(printf '%q' "$build/vormistale"); echo e2e-exit=\$?;"
  line+=' [ "$(stty -g)" = "$s0" ] && echo e2e-tty=same || echo e2e-tty=changed'
  "${T[@]}" send-keys -t "=$session:" -l "$line"
  "${T[@]}" send-keys -t "=$session:" Enter

  in_alt() { [ "$(fmt '#{alternate_on}')" = 1 ]; }
  if wait_for 10 in_alt; then pass "$session: in the alternate screen"; else fail "$session: never in the alternate screen"; fi
  full() { [ "$(half_block_lines "$1")" -ge "$2" ]; }
  if wait_for 10 full 200 60; then pass "$session: 200 x 60 half-block cells drawn"
  else fail "$session: the picture does not fill the pane with half blocks"; fi
  [ "$(fmt '#{cursor_flag}')" = 0 ] && pass "$session: cursor hidden" || fail "$session: cursor shown while drawing"
  "${T[@]}" capture-pane -p -e -t "=$session:" >"$work/$session-during.ans"

  # A new size: cleared and drawn again in full.
  "${T[@]}" resize-window -t "=$session:" -x 120 -y 40
  if wait_for 10 full 120 40; then pass "$session: drawn again at 120 x 40"
  else fail "$session: not drawn again after the resize"; fi

  ended() { screen_has '^e2e-tty='; }
  ended && fail "$session: ended before any key"
  "${T[@]}" send-keys -t "=$session:" x
  wait_for 10 ended || { fail "$session: did not end within 10 s of the key"; "${T[@]}" send-keys -t "=$session:" C-c; wait_for 3 ended; }
  at_prompt() { last_line | grep -Eq '^e2e\$( |$)'; }
  wait_for 3 at_prompt
  text -S - -E - >"$work/$session-after.txt"
  "${T[@]}" capture-pane -p -e -t "=$session:" >"$work/$session-after.ans"

  local report lines
  report=$(awk '/^e2e\$ s0=/{on=1; next} /^e2e-exit=/{on=0} on' "$work/$session-after.txt")
  lines=$(printf '%s\n' "$report" | wc -l)
  if [ "$lines" = 8 ] && printf '%s\n' "$report" | tail -n 1 | grep -Eq '^[0-9.e+-]+ frames per second\.$'; then
    pass "$session: report of 8 lines: $(printf '%s\n' "$report" | tail -n 1)"
  else fail "$session: report not 8 lines ending in the rate:"$'\n'"$report"; fi
  grep -qx 'e2e-exit=0' "$work/$session-after.txt" && pass "$session: status 0" ||
    fail "$session: $(grep -m1 '^e2e-exit=' "$work/$session-after.txt" || echo 'no exit status')"
  [ "$(fmt '#{alternate_on}')" = 0 ] && pass "$session: main screen again" || fail "$session: still in the alternate screen"
  [ "$(fmt '#{cursor_flag}')" = 1 ] && pass "$session: cursor shown" || fail "$session: cursor left hidden"
  grep -qx 'e2e-tty=same' "$work/$session-after.txt" && pass "$session: stty settings as before" ||
    fail "$session: stty settings changed"
  grep -q $'\e\\[' "$work/$session-after.ans" && fail "$session: colours left on the screen" ||
    pass "$session: no colours left"
  [ "$(last_line)" = 'e2e$ x' ] && pass "$session: the key reached the shell" ||
    fail "$session: prompt afterwards is [$(last_line)], not [e2e\$ x]"
  "${T[@]}" kill-session -t "=$session" 2>/dev/null
}

# The pane's cell colours, in the form capture-pane writes them.
colour_kinds() { grep -o $'\e\\[[0-9;]*m' "$1" | grep -oE '[34]8;[25];' | sort -u | tr '\n' ' '; }

run truecolour
kinds=$(colour_kinds "$work/truecolour-during.ans")
case $kinds in *'8;2;'*) pass "truecolour: 24-bit colours ($kinds)" ;; *) fail "truecolour: no 24-bit colours: [$kinds]" ;; esac

run xterm256 env -u COLORTERM
kinds=$(colour_kinds "$work/xterm256-during.ans")
case $kinds in
  *'8;2;'*) fail "xterm256: 24-bit colours without COLORTERM: [$kinds]" ;;
  *'8;5;'*) pass "xterm256: 256-colour cells ($kinds)" ;;
  *) fail "xterm256: no 256-colour cells: [$kinds]" ;;
esac

# Ctrl-Z: the terminal is given back while the job is stopped (main screen,
# cursor shown, the shell's settings); fg brings the picture back in full and
# a single key still ends the run.
session=suspend
"${T[@]}" new-session -d -s "$session" -x 200 -y 60 -c "$work" \
  -e PS1='e2e$ ' -e HISTFILE= -e COLORTERM=truecolor bash --norc --noprofile
[ -n "$sock" ] || sock=$(fmt '#{socket_path}')
type_line() { "${T[@]}" send-keys -t "=$session:" -l "$1"; "${T[@]}" send-keys -t "=$session:" Enter; }
if wait_for 10 screen_has '^e2e\$( |$)'; then
  type_line 's0=$(stty -g)'
  type_line "$(printf '%q' "$build/vormistale")"
  wait_for 10 full 200 60 || fail "$session: no picture"
  "${T[@]}" send-keys -t "=$session:" C-z
  stopped() { [ "$(fmt '#{alternate_on}')" = 0 ] && screen_has 'Stopped'; }
  if wait_for 10 stopped; then pass "$session: stopped on the main screen"; else fail "$session: not back on the main screen when stopped"; fi
  [ "$(fmt '#{cursor_flag}')" = 1 ] && pass "$session: cursor shown while stopped" || fail "$session: cursor hidden while stopped"
  type_line '[ "$(stty -g)" = "$s0" ] && echo e2e-stopped-tty=same || echo e2e-stopped-tty=changed'
  wait_for 5 screen_has '^e2e-stopped-tty=' 
  screen_has '^e2e-stopped-tty=same$' && pass "$session: shell settings while stopped" || fail "$session: settings changed while stopped"
  type_line 'fg'
  back() { [ "$(fmt '#{alternate_on}')" = 1 ] && full 200 60; }
  if wait_for 10 back; then pass "$session: the picture back in full after fg"; else fail "$session: the picture not back after fg"; fi
  [ "$(fmt '#{cursor_flag}')" = 0 ] && pass "$session: cursor hidden again" || fail "$session: cursor shown after fg"
  "${T[@]}" send-keys -t "=$session:" x
  done_() { [ "$(fmt '#{alternate_on}')" = 0 ] && screen_has 'frames per second\.$'; }
  if wait_for 10 done_; then pass "$session: one key ended it after fg"; else fail "$session: no end after the key"; fi
  wait_for 3 at_prompt
  [ "$(last_line)" = 'e2e$ x' ] && pass "$session: the key reached the shell" || fail "$session: prompt is [$(last_line)]"
  "${T[@]}" send-keys -t "=$session:" BSpace
  type_line '[ "$(stty -g)" = "$s0" ] && echo e2e-tty=same || echo e2e-tty=changed'
  wait_for 5 screen_has '^e2e-tty='
  screen_has '^e2e-tty=same$' && pass "$session: stty settings as before" || fail "$session: stty settings changed"
  [ "$(fmt '#{cursor_flag}')" = 1 ] && pass "$session: cursor shown" || fail "$session: cursor hidden at the end"
else
  fail "$session: no shell prompt"
fi
"${T[@]}" kill-session -t "=$session" 2>/dev/null

# Input not from a terminal: a key is waiting when the input is at its end, so
# a run with input from /dev/null ends at once, and the terminal is restored.
session=no-input
"${T[@]}" new-session -d -s "$session" -x 80 -y 24 -c "$work" \
  -e PS1='e2e$ ' -e HISTFILE= bash --norc --noprofile
[ -n "$sock" ] || sock=$(fmt '#{socket_path}')
if wait_for 10 screen_has '^e2e\$( |$)'; then
  line="s0=\$(stty -g); $(printf '%q' "$build/vormistale") </dev/null; echo e2e-exit=\$?;"
  line+=' [ "$(stty -g)" = "$s0" ] && echo e2e-tty=same || echo e2e-tty=changed'
  "${T[@]}" send-keys -t "=$session:" -l "$line"
  "${T[@]}" send-keys -t "=$session:" Enter
  wait_for 10 screen_has '^e2e-tty=' || fail "$session: did not end"
  screen_has '^0 frames per second\.$' && pass "$session: ended at once: 0 frames per second" ||
    fail "$session: no '0 frames per second.'"
  screen_has '^e2e-exit=0$' && pass "$session: status 0" || fail "$session: status not 0"
  screen_has '^e2e-tty=same$' && pass "$session: stty settings as before" || fail "$session: stty settings changed"
  [ "$(fmt '#{alternate_on}')" = 0 ] && [ "$(fmt '#{cursor_flag}')" = 1 ] && pass "$session: main screen, cursor shown" ||
    fail "$session: terminal not restored"
else
  fail "$session: no shell prompt"
fi

[ $failures = 0 ] && { echo "all passed"; exit 0; }
echo "$failures failed"; exit 1
