#!/usr/bin/env bash
# End to end on an X server: one editor control in a window, driven by xdotool as a user would:
# Cyrillic typed under a UTF-8 locale, undo, a 5 MB text pasted from another program (xclip, LF line
# breaks), select all painted in the selection colour and copied back to other programs with LF line
# breaks, the text saved and compared.
# Usage: color_edit_e2e.sh DEMO_PROGRAM   (run under tests/run_under_xvfb)
set -u
demo=$1
work=$(mktemp -d /tmp/kandor-edit-e2e.XXXXXX)
pids=()
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/../e2e/x_lib.sh"

: >"$work/in.txt"
"$demo" "$work/in.txt" "$work/out.txt" &
pids+=($!)
demo_pid=$!
win=$(wait_pid_window "$demo_pid" 20)
[ -n "$win" ] || fail "no window"
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool mousemove --window "$win" 200 100 click 1

save_and_read() {  # waits until F2 wrote the text, leaves it in out.txt
  rm -f "$work/out.txt"
  xdotool key --window "$win" F2
  for _ in $(seq 1 300); do [ -e "$work/out.txt" ] && break; sleep 0.1; done
}

"$(dirname "$0")/../support/map_keys_for_text" "Жук ёж" || { echo "FAIL: keys for the Cyrillic text"; exit 1; }
LC_ALL=C.UTF-8 xdotool type --window "$win" --delay 50 "Жук ёж"
xdotool key --window "$win" Return
LC_ALL=C.UTF-8 xdotool type --window "$win" --delay 50 "abc"
xdotool key --window "$win" ctrl+z
save_and_read
printf 'Жук ёж\r\nab' | iconv -f utf-8 -t cp1251 >"$work/expect1.txt"
cmp -s "$work/out.txt" "$work/expect1.txt" || fail "typed text: $(od -c "$work/out.txt" | head -3)"

# A large text from another program, with LF line breaks and a character cp1251 lacks.
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
lines = ["строка %06d: текст модели 0123456789 abcdefghij" % i for i in range(90000)]
lines[5] += " ∑"
text = "\n".join(lines) + "\n"
open(work + "/paste.txt", "w", encoding="utf-8").write(text)
expect = ("Жук ёж\r\nab" + text.replace("\n", "\r\n")).replace("∑", "?")
open(work + "/expect2.txt", "wb").write(expect.encode("cp1251"))
PY
size=$(stat -c %s "$work/paste.txt")
[ "$size" -gt 5000000 ] || fail "paste text only $size bytes"
xclip -quiet -selection clipboard -i "$work/paste.txt" 2>/dev/null &
pids+=($!)
head -c 40 "$work/paste.txt" >"$work/paste.head"
for _ in $(seq 1 100); do  # until xclip owns the clipboard
  timeout 5 xclip -o -selection clipboard 2>/dev/null | head -c 40 | cmp -s - "$work/paste.head" && break
  sleep 0.1
done
xdotool key --window "$win" ctrl+v
save_and_read
cmp -s "$work/out.txt" "$work/expect2.txt" || fail "pasted text differs ($(stat -c %s "$work/out.txt") bytes)"

# Select all: the visible text is painted on the selection colour.
xdotool key --window "$win" ctrl+a
sleep 0.5
x_shot "$win" "$work/shot.xwd" || fail "no screenshot"
python3 - "$work/shot.xwd" <<'PY' || fail "no selection colour on screen"
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header, width, height, order, bpp, line = h[0], h[4], h[5], h[7], h[11], h[12]
pixels = data[header + h[19] * 12:]
assert bpp == 32
fmt = "<I" if order == 0 else ">I"
count = sum(1 for y in range(0, height, 2) for x in range(0, width, 2)
            if struct.unpack_from(fmt, pixels, y * line + x * 4)[0] & 0xFFFFFF == 0xBBDDCC)
print("selection pixels sampled:", count)
sys.exit(0 if count > 1000 else 1)
PY
# Copied to other programs, the lines end with LF alone.
# The copy of 5 MB takes a while under load: until then xclip still reads the text pasted above.
xdotool key --window "$win" ctrl+c
for _ in $(seq 1 100); do
  timeout 10 xclip -o -selection clipboard >"$work/copied.txt" 2>/dev/null
  head -c 40 "$work/copied.txt" | cmp -s - "$work/paste.head" || break
  sleep 0.1
done
python3 - "$work" <<'PY' || fail "the copy as other programs read it: $(head -c 40 "$work/copied.txt" | od -c | head -2)"
import sys
work = sys.argv[1]
expect = open(work + "/expect2.txt", "rb").read().decode("cp1251").replace("\r\n", "\n")
sys.exit(0 if open(work + "/copied.txt", "rb").read() == expect.encode("utf-8") else 1)
PY
# Undo the paste: the typed text is back.
xdotool key --window "$win" ctrl+z
save_and_read
cmp -s "$work/out.txt" "$work/expect1.txt" || fail "undo of the paste"
kill -0 "$demo_pid" 2>/dev/null || fail "the program ended"
echo "color_edit_e2e ok"
