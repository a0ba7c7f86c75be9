# Shared by Vitral's end-to-end scripts (sourced): starting the editor, finding its windows, keys,
# closing a window as a window manager's close box does, and pixels of a window.
# The sourcing script sets vitral, data, work, shots and pids=() and defines fail.

. "$(dirname "${BASH_SOURCE[0]}")/../e2e/x_lib.sh"

# Top-level windows shown with a title (the OpenGL subwindows have none).
titled() {
  local w
  for w in $(search_pid "$1"); do
    [ -n "$(xdotool getwindowname "$w" 2>/dev/null)" ] && echo "$w"
  done
}
visible() { titled "$1" | wc -l; }
# Waits until the process shows n titled windows.
wait_windows() {
  for _ in $(seq 100); do
    if [ "$(visible "$1")" -ge "$2" ]; then
      sleep 0.5  # mapped is not yet ready for keys
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# The window of the process other than the given one.
other_window() { titled "$1" | grep -v "^$2\$" | head -1; }

# Starts the editor on a file; sets pid and win (its main window). The editor before it, if any,
# has ended first (stop), so no window of it vanishes while this one is looked for.
start() {
  (cd "$work" && exec env KANDOR_PROGRAM_FOLDER="$data" "$vitral" "$1") &
  pid=$!
  pids+=("$pid")
  win=
  for _ in $(seq 200); do
    win=$(titled "$pid" | head -1)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window for $1"
  xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.5
}
stop() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
# Escape to a secondary window until it has gone (a key sent while the server still hands the focus
# over may be lost); false when it stays.
escape_closes() {
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$2" 2>/dev/null
    xdotool key --window "$2" Escape 2>/dev/null
    sleep 0.5
    [ "$(visible "$1")" -eq 1 ] && return 0
  done
  return 1
}
# The close box on a secondary window until it has gone, as escape_closes does with Escape: on a
# loaded machine or a sanitized build the window may take seconds to go; false when it stays.
close_box_closes() {
  for _ in 1 2 3 4 5; do
    close_window "$2" 2>/dev/null
    for _ in $(seq 20); do
      [ "$(visible "$1")" -eq 1 ] && return 0
      sleep 0.1
    done
  done
  return 1
}
# WM_DELETE_WINDOW, as a window manager's close box sends it.
close_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
class Ev(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
w = int(sys.argv[1])
e = Ev(type=33, send_event=1, display=d, window=w, format=32)
e.message_type = x.XInternAtom(ctypes.c_void_p(d), b"WM_PROTOCOLS", 0)
e.data[0] = x.XInternAtom(ctypes.c_void_p(d), b"WM_DELETE_WINDOW", 0)
x.XSendEvent(ctypes.c_void_p(d), ctypes.c_ulong(w), 0, 0, ctypes.byref(e))
x.XFlush(ctypes.c_void_p(d))
PY
}
# The colour of a window's pixel (x, y) from a screenshot: "r g b"; the fourth argument names the
# screenshot kept in the screenshot folder, when one was given.
pixel() {
  x_shot "$1" "$work/shot.xwd" || return 1
  [ -n "$shots" ] && cp "$work/shot.xwd" "$shots/$4.xwd"
  python3 "$(dirname "${BASH_SOURCE[0]}")/../e2e/xwd_pixels.py" "$work/shot.xwd" pixel "$2" "$3"
}
# Waits until a file holds the given bytes (python bytes literal); false after five seconds.
wait_bytes() {
  python3 - "$1" "$2" <<'PY'
import sys, time
want = eval(sys.argv[2])
for _ in range(50):
    try:
        saved = open(sys.argv[1], "rb").read()
    except OSError:
        saved = None
    if saved == want:
        sys.exit(0)
    time.sleep(0.1)
print(saved[:80] if saved else saved, want[:80])
sys.exit(1)
PY
}
