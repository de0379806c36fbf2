#!/usr/bin/env python3
"""pointer_shown.py: prints "shown" when the mouse pointer, where it is now on
the display in DISPLAY, has any pixel that is not fully transparent, else
"hidden" (the cursor image as the X server shows it, through XFixes)."""
import ctypes
import sys


class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong),
                ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xfixes = ctypes.CDLL("libXfixes.so.3")
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
image = xfixes.XFixesGetCursorImage(display)
if not image:
    sys.exit("no cursor image")
cursor = image.contents
count = cursor.width * cursor.height
# Each pixel is ARGB in the low 32 bits of a long.
shown = any((cursor.pixels[i] >> 24) & 0xFF for i in range(count))
print("shown" if shown else "hidden")
x11.XFree(image)
x11.XCloseDisplay(display)
