#!/usr/bin/env python3
# Makes and destroys top-level windows on $DISPLAY without pause until it is ended: what the
# end-to-end scripts must bear, since a search or a screenshot that walks the window tree dies on a
# window that goes meanwhile (BadWindow). Used to try a script's window handling:
#   run_under_xvfb tests/e2e/with_window_churn SCRIPT ARGS...
import ctypes
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                  ctypes.c_ulong]
for name in ("XMapWindow", "XDestroyWindow"):
    getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

display = x.XOpenDisplay(None)
if not display:
    sys.exit("window_churn: no display")
root = x.XDefaultRootWindow(display)
batch = 10
while True:
    # Off screen, so that no window the test looks at is covered.
    windows = [x.XCreateSimpleWindow(display, root, -200, -200, 20, 20, 0, 0, 0) for _ in range(batch)]
    for w in windows:
        x.XMapWindow(display, w)
    x.XSync(display, 0)
    for w in windows:
        x.XDestroyWindow(display, w)
    x.XSync(display, 0)
