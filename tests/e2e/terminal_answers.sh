#!/usr/bin/env bash
# The real binary on a pseudo-terminal whose other end plays a terminal that
# answers oddly: late, slowly, in 8-bit forms, with strings carrying
# commands, without end, with sizes no screen has, or that stops taking
# output. One row a case, each with its bytes and their times. Each row
# checks what is left in the terminal's input queue after the run (only the
# keys a person typed: the harness's, and those it typed during the probe),
# whether the run ended by itself or by the key, the time from the key to
# the exit, the exit status, peak memory, and that the terminal's settings
# are as before. Prints the peak memory and the end time of each row.
# Usage: terminal_answers.sh BUILD_DIR SOURCE_DIR   (ROWS=name,name... runs only those)
set -u
build=$(cd "$1" && pwd)
command -v python3 >/dev/null || { echo "python3 is not installed"; exit 77; }
# A smaller quarantine than AddressSanitizer's 256 MB, which alone would be past the memory checked.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:quarantine_size_mb=8
exec python3 - "$build/vormistale" <<'PY'
import fcntl, os, re, select, signal, struct, subprocess, sys, tempfile, termios, time

demo = sys.argv[1]
# The demo runs in an empty folder of its own: its default texture, whatever /tmp holds.
folder = tempfile.TemporaryDirectory(prefix='vormistale-answers.')
ATTRIBUTES_QUERY = b'\x1b[c'
CELLS = b'\x1b[?62;22c'                                   # a terminal of cells only
SIXEL = b'\x1b[?1;0;256S\x1b[?1;0;256S\x1b[?62;4c'        # sixel, 256 registers
KITTY_STREAM = b'\x1b_Gi=31;OK\x1b\\\x1b_Gi=32;ENOENT:no such object\x1b\\\x1b[?62;c'
KITTY_SHARED = b'\x1b_Gi=31;OK\x1b\\\x1b_Gi=32;OK\x1b\\\x1b[?62;c'
HUGE_CELL = b'\x1b[6;99999999999;99999999999t'

def row(name, answers=(), key_at=1.0, size=(80, 24, 0, 0), **more):
    """answers: (seconds after the attributes query came, bytes, seconds between bytes or 0)."""
    r = dict(name=name, answers=list(answers), key_at=key_at, size=size, typed=b'', by_itself=False,
             queue=b'x', flood=None, blocked=None, resize=None, check=None, quick=False)
    r.update(more)
    return r

# The bytes of each sixel picture: half as many a scale smaller (the bands
# of six rows are what they hold).
def sixel_sizes(out):
    return [len(m.group(0)) for m in re.finditer(rb'\x1bP0;1;0q.*?\x1b\\', out, re.S)]

def went_smaller(out):
    sizes = sixel_sizes(out)
    return len(sizes) >= 6 and sorted(sizes[-3:])[1] < 0.75 * sorted(sizes[1:4])[1]

def display_mode_at_end(out):
    modes = re.findall(rb'\x1b\[\?80([hl])', out)
    return modes[-1] if modes else None

ROWS = [
    row('prompt answers', [(0, CELLS, 0)], quick=True),
    row('OSC with a command, BEL', [(0, b'\x1b]0;\ntouch INJECTED\n\x07' + CELLS, 0)]),
    row('OSC with a command, ST', [(0, b'\x1b]0;\ntouch INJECTED\n\x1b\\' + CELLS, 0)]),
    row('PM and SOS with commands', [(0, b'\x1b^\ntouch INJECTED\n\x1b\\\x1bX\ntouch INJECTED\n\x1b\\' + CELLS, 0)]),
    row('SS3 is a function key', [(0, b'\x1bOP' + CELLS, 0)], by_itself=True, queue=b''),
    row('8-bit forms', [(0, b'\x90>|XTerm(379)\x9c\x9d0;\nls\n\x07\x9b?62;22c', 0)]),
    row('split across the wait', [(0.15, b'\x1b[6;18;9t\x1b[4;432;720t' + CELLS, 0.005)]),
    row('400 ms late', [(0.4, b'\x1b[6;18;9t' + CELLS, 0)]),
    row('after 2 s', [(2.5, b'\x1b[6;18;9t\x1b[4;432;720t' + CELLS, 0)], key_at=3.0),
    row('the attributes first, the rest late (a multiplexer)', [(0, CELLS, 0), (0.6, b'\x1b[6;18;9t\x1b[4;432;720t', 0)],
        key_at=1.2),
    row('an unknown answer late', [(0.5, b'\x1b[?2026;2$y\x1bP1$r0m\x1b\\', 0)], key_at=1.5),
    row('keys typed during the probe', [(0.05, CELLS, 0)], typed=b'ab', by_itself=True, queue=b'ab'),
    row('answer still owed at the key', [(0.7, CELLS, 0)], key_at=0.5),
    row('a flood that ends', flood=(b'\x1bP', b'A', 0.8), key_at=1.5, queue=b''),
    row('a flood without end', flood=(b'\x1bP', b'A', None), key_at=0.6, queue=None),
    row('huge cell, kitty stream', [(0, HUGE_CELL + KITTY_STREAM, 0)]),
    row('huge cell, kitty shared memory', [(0, HUGE_CELL + KITTY_SHARED, 0)]),
    row('huge cell, sixel', [(0, HUGE_CELL + SIXEL, 0)]),
    row('1 x 1 cells of 65535 x 65535 pixels, kitty', [(0, KITTY_STREAM, 0)], size=(1, 1, 65535, 65535)),
    row('65535 x 65535 cells', [(0, CELLS, 0)], size=(65535, 65535, 0, 0)),
    row('a resize to 65535 x 65535 cells of 1 pixel, sixel', [(0, SIXEL, 0)], size=(80, 24, 800, 480),
        resize=(0.5, (65535, 65535, 65535, 65535)), key_at=1.5),
    row('kitty stream, 100 x 50 cells of 10 x 15', [(0, KITTY_STREAM, 0)], size=(100, 50, 1000, 750)),
    row('output stopped (Ctrl-S)', [(0, CELLS, 0)], blocked=('stop', 0.5)),
    row('output not read', [(0, CELLS, 0)], blocked=('unread', 0.5)),
    row('a slow sixel terminal gets a smaller picture', [(0, SIXEL, 0)], size=(80, 24, 800, 480), key_at=4.5,
        slow=True, check=('the picture went a size smaller', went_smaller)),
    row('the sixel display mode put back as it was (reset)',
        [(0, b'\x1bP>|XTerm(379)\x1b\\\x1b[?80;2$y' + SIXEL, 0)], size=(80, 24, 800, 480),
        check=('?80l at the end', lambda out: display_mode_at_end(out) == b'l')),
    row('the sixel display mode put back as it was (set)',
        [(0, b'\x1b[?80;1$y' + SIXEL, 0)], size=(80, 24, 800, 480),
        check=('?80h at the end', lambda out: display_mode_at_end(out) == b'h')),
]

def set_size(fd, size):
    cols, rows, xpix, ypix = size
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', rows, cols, xpix, ypix))

# The demo's own peak (VmHWM): its rusage would count in what this process
# had when it forked the child.
def peak_mb(pid, known):
    try:
        with open(f'/proc/{pid}/status') as status:
            for line in status:
                if line.startswith('VmHWM:'):
                    return max(known, int(line.split()[1]) / 1024)
    except OSError:
        pass
    return known

def run(r):
    master, slave = os.openpty()
    set_size(slave, r['size'])
    before = termios.tcgetattr(slave)
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'TMUX', 'STY', 'COLORTERM')}
    env['TERM'] = 'xterm-256color'
    err = open(os.devnull, 'w')
    def become_terminal():
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    proc = subprocess.Popen([demo], stdin=slave, stdout=slave, stderr=err, env=env, cwd=folder.name,
                            start_new_session=True, preexec_fn=become_terminal)
    os.set_blocking(master, False)
    out = bytearray()
    start = time.monotonic()
    asked = entered = key_sent = ended = None
    status = None
    pending = []  # (time, bytes) to write
    flood_until = None
    reading = True
    last_read = 0.0
    peak = 0.0
    while True:
        now = time.monotonic()
        peak = peak_mb(proc.pid, peak)
        if ended is None:
            pid, code = os.waitpid(proc.pid, os.WNOHANG)
            if pid:
                ended, status = now, os.waitstatus_to_exitcode(code)
        if ended is not None and (now - ended > 0.3 or not reading):
            break
        if now - start > 20:
            proc.kill()
            os.waitpid(proc.pid, 0)
            status, ended = 'hung', time.monotonic()
            break
        if asked is not None:
            t = now - asked
            while pending and pending[0][0] <= t:
                _, data = pending.pop(0)
                try:
                    os.write(master, data)
                except BlockingIOError:
                    pending.insert(0, (t, data))
                    break
            if r['flood'] and ended is None and (flood_until is None or t < flood_until):
                try:
                    os.write(master, r['flood'][1] * 4096)
                except BlockingIOError:
                    pass
            if key_sent is None and t >= r['key_at'] and ended is None:
                os.write(master, b'x')
                key_sent = now
            if r['blocked'] and entered is not None and reading and now - entered >= r['blocked'][1] and key_sent is None:
                if r['blocked'][0] == 'stop':
                    os.write(master, b'\x13')
                else:
                    reading = False
            if r['resize'] and t >= r['resize'][0]:
                set_size(slave, r['resize'][1])
                os.killpg(proc.pid, signal.SIGWINCH)
                r = dict(r, resize=None)
        if not reading and ended is not None:
            break
        if reading and select.select([master], [], [], 0.002)[0]:
            if r.get('slow') and now - last_read < 0.05:
                time.sleep(0.002)
                continue
            try:
                chunk = os.read(master, 32768 if r.get('slow') else 1 << 20)
            except (BlockingIOError, OSError):
                chunk = b''
            last_read = now
            out += chunk
            if asked is None and ATTRIBUTES_QUERY in out:
                asked = time.monotonic()
                for at, data, step in r['answers']:
                    if step:
                        pending += [(at + i * step, data[i:i + 1]) for i in range(len(data))]
                    else:
                        pending.append((at, data))
                pending.sort(key=lambda p: p[0])
                if r['typed']:
                    os.write(master, r['typed'])
                if r['flood']:
                    os.write(master, r['flood'][0])
                    flood_until = r['flood'][2]
            if entered is None and b'\x1b[?1049h' in out:
                entered = time.monotonic()
        elif not reading:
            time.sleep(0.002)
    # Whatever the terminal still has to say, then what is left for the shell.
    os.set_blocking(master, False)
    try:
        while True:
            chunk = os.read(master, 1 << 20)
            if not chunk:
                break
            out += chunk
    except (BlockingIOError, OSError):
        pass
    after = termios.tcgetattr(slave)
    raw = termios.tcgetattr(slave)
    raw[3] &= ~(termios.ICANON | termios.ECHO)
    raw[6][termios.VMIN], raw[6][termios.VTIME] = 0, 0
    termios.tcsetattr(slave, termios.TCSANOW, raw)
    queue = b''
    try:
        while True:
            chunk = os.read(slave, 65536)
            if not chunk:
                break
            queue += chunk
    except (BlockingIOError, OSError):
        pass
    os.close(master)
    os.close(slave)
    return dict(out=bytes(out), asked=asked, entered=entered, key_sent=key_sent, ended=ended, status=status,
                peak_mb=peak, settings_kept=before == after, queue=queue)

wanted = [w for w in os.environ.get('ROWS', '').split(',') if w]
failures = 0
def report(ok, text):
    global failures
    print(('ok: ' if ok else 'FAIL: ') + text)
    failures += not ok

# What a run killed in kitty's shared-memory mode would have left: gone after the next run.
dead = os.fork()
if dead == 0:
    os._exit(0)
os.waitpid(dead, 0)
left = [f'/dev/shm/vormistale-{dead}-k{slot}' for slot in range(4)] + [f'/dev/shm/vormistale-probe-{dead}']
for path in left:
    open(path, 'w').close()
figures = []
for r in ROWS:
    if wanted and not any(w in r['name'] for w in wanted):
        continue
    got = run(r)
    name = r['name']
    by_itself = got['ended'] is not None and (got['key_sent'] is None or got['ended'] < got['key_sent'])
    to_exit = got['ended'] - got['key_sent'] if got['key_sent'] and got['ended'] and not by_itself else None
    figures.append((name, got['peak_mb'], to_exit))
    report(got['asked'] is not None, f'{name}: the terminal was asked')
    report(got['status'] == 0, f'{name}: status {got["status"]}')
    if r['flood'] and r['flood'][2] is None:
        report(to_exit is None or to_exit < 1.0, f'{name}: ended within 1 s of the key')
    else:
        report(by_itself == r['by_itself'], f'{name}: ' + ('ended by itself' if r['by_itself'] else 'ended by the key, not before'))
        if not r['by_itself']:
            report(to_exit is not None and to_exit < 1.0,
                   f'{name}: the key ended it in {to_exit if to_exit is None else round(to_exit, 3)} s (under 1)')
    report(got['peak_mb'] is not None and got['peak_mb'] < 64, f'{name}: peak memory {got["peak_mb"]:.1f} MB (under 64)')
    report(got['settings_kept'], f'{name}: the terminal settings as before')
    if r['queue'] is not None:
        report(got['queue'] == r['queue'], f'{name}: left for the shell {got["queue"][:60]!r} (should be {r["queue"]!r})')
    if r['quick'] and got['entered'] and got['asked']:
        report(got['entered'] - got['asked'] < 0.12,
               f'{name}: the picture screen {1000 * (got["entered"] - got["asked"]):.0f} ms after the queries (under 120)')
    if r['blocked'] and r['blocked'][0] == 'stop':  # started again: the terminal back, and the report
        tail = got['out'][got['out'].rfind(b'\x1b[?1049l'):]
        report(b'\x1b[?1049l' in tail and b'frames per second.' in tail, f'{name}: the main screen back, then the report')
    if r['check']:
        what, holds = r['check']
        report(holds(got['out']), f'{name}: {what}')
    if left:
        report(not any(os.path.exists(p) for p in left), f'{name}: the objects a killed run left in /dev/shm removed')
        for path in left:
            if os.path.exists(path):
                os.unlink(path)
        left = []
print()
print(f'{"row":<55} {"peak MB":>8} {"key to exit":>12}')
for name, peak, to_exit in figures:
    print(f'{name:<55} {peak:8.1f} {"-" if to_exit is None else f"{to_exit:.3f} s":>12}')
sys.exit(1 if failures else 0)
PY
