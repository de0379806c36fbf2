#!/usr/bin/env bash
# The real binary on a terminal that answers nothing (a pseudo-terminal whose
# other end only reads): the queries at start cost at most the bounded wait,
# the picture then comes as cells, and a key still ends the run, status 0.
# Usage: terminal_silent.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
command -v python3 >/dev/null || { echo "python3 is not installed"; exit 77; }
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
exec python3 - "$build/vormistale" <<'PY'
import os, pty, re, select, sys, tempfile, time
demo = sys.argv[1]
# The demo runs in an empty folder of its own: its default texture, whatever /tmp holds.
folder = tempfile.TemporaryDirectory(prefix='vormistale-silent.')
env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'TMUX', 'STY')}
env.update(TERM='xterm-256color', COLORTERM='truecolor')
pid, fd = pty.fork()
if pid == 0:
    os.chdir(folder.name)
    os.execve(demo, [demo], env)
data, asked, entered, shown, end = b'', None, None, None, time.monotonic() + 20
while time.monotonic() < end and shown is None:
    if select.select([fd], [], [], 0.5)[0]:
        try:
            data += os.read(fd, 65536)
        except OSError:
            break
    if asked is None and b'\x1b[c' in data:
        asked = time.monotonic()
    if asked is not None and entered is None and b'\x1b[?1049h' in data:
        entered = time.monotonic()
    if asked is not None and '▀'.encode() in data[data.find(b'\x1b[?1049h'):] and b'\x1b[?1049h' in data:
        shown = time.monotonic()
failures = 0
def report(ok, text):
    global failures
    print(('ok: ' if ok else 'FAIL: ') + text)
    failures += not ok
report(asked is not None, 'the terminal was asked what it shows')
if asked is not None and entered is not None:
    report(entered - asked < 0.25, f'the picture screen came {1000 * (entered - asked):.0f} ms after the queries (at most 250)')
# A sixel image begins DCS P1;P2;P3 q (the queries' DCS strings have $ or + before their q).
report(shown is not None and not re.search(rb'\x1bP[0-9;]*q', data), 'the picture is drawn as cells, no sixel')
os.write(fd, b'x')
end = time.monotonic() + 15
status = None
while time.monotonic() < end:
    done, code = os.waitpid(pid, os.WNOHANG)
    if done:
        status = os.waitstatus_to_exitcode(code)
        break
    if select.select([fd], [], [], 0.1)[0]:
        try:
            data += os.read(fd, 65536)
        except OSError:
            pass
report(status == 0, f'a key ended the run, status {status}')
report(b'frames per second.' in data[data.rfind(b'\x1b[?1049l'):], 'the report follows the picture screen')
sys.exit(1 if failures else 0)
PY
