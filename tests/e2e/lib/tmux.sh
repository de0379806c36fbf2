# Sourced by the terminal scripts after BUILD and SOURCE are set: the real
# binary in a private tmux server with no display, a work folder holding the
# texture (removed at the end, with the server), and how to look at a session.
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
[ -x "$build/vormistale" ] || { echo "no $build/vormistale"; exit 1; }

unset TMUX TMUX_PANE DISPLAY WAYLAND_DISPLAY  # no window: the terminal presenter
case $(locale charmap 2>/dev/null) in UTF-8) ;; *) export LC_ALL=C.UTF-8 ;; esac

work=$(mktemp -d /tmp/vormistale-terminal.XXXXXX)
cp "$source/assets/texture.png" "$work/texture.png"
printf 'set -g default-terminal tmux-256color\nset -g status off\nset -g history-limit 10000\n' >"$work/tmux.conf"
server=vormistale-e2e-$$
T=(timeout 10 tmux -L "$server" -f "$work/tmux.conf")
sock=''
cleanup() {
  "${T[@]}" kill-server 2>/dev/null
  [ -n "$sock" ] && rm -f "$sock"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Of the session named in $session:
fmt() { "${T[@]}" display-message -p -t "=$session:" "$1"; }
text() { "${T[@]}" capture-pane -p -J -t "=$session:" "$@" | sed 's/ *$//'; }
screen_has() { text | grep -Eq "$1"; }
