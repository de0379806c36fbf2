#!/usr/bin/env python3
"""terminal_size.py [TTY BEFORE]: prints the terminal's rows, columns and text
area in pixels (as TIOCGWINSZ gives them on standard input, or on TTY).
Where TIOCGWINSZ gives no pixels (VTE), the text area is asked of the terminal
itself (CSI 14 t), or with BEFORE (a size this printed earlier, for a terminal
since resized) worked out from the cells of the size before."""
import fcntl
import os
import re
import select
import struct
import sys
import termios
import tty

tty_fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY) if len(sys.argv) > 2 else 0
rows, columns, width, height = struct.unpack('HHHH', fcntl.ioctl(tty_fd, termios.TIOCGWINSZ, bytes(8)))
if (not width or not height) and len(sys.argv) > 2:
    old_rows, old_columns, old_width, old_height = map(int, open(sys.argv[2]).read().split())
    width, height = columns * (old_width // old_columns), rows * (old_height // old_rows)
elif not width or not height:
    terminal = os.open('/dev/tty', os.O_RDWR)
    saved = termios.tcgetattr(terminal)
    tty.setraw(terminal)
    os.write(terminal, b'\x1b[14t')
    answer = b''
    while b't' not in answer and select.select([terminal], [], [], 2)[0]:
        answer += os.read(terminal, 64)
    termios.tcsetattr(terminal, termios.TCSANOW, saved)
    found = re.search(rb'\x1b\[4;(\d+);(\d+)t', answer)
    if found:
        height, width = int(found[1]), int(found[2])
print(rows, columns, width, height)
