#!/usr/bin/env python3
"""terminal_size.py: prints the terminal's rows, columns and text area in pixels
(as TIOCGWINSZ gives them on standard input). Where TIOCGWINSZ gives no pixels
(VTE), the text area is asked of the terminal itself (CSI 14 t)."""
import fcntl
import os
import re
import select
import struct
import termios
import tty

rows, columns, width, height = struct.unpack('HHHH', fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8)))
if not width or not height:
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
