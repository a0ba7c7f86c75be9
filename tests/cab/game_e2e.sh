#!/usr/bin/env bash
# A game of the real program on the sample city, driven by xdotool on a display of its own (run by
# run_under_xvfb): the start window's "Начать игру (&G)" opens the cab view, frames are drawn with
# the head-up display, F12 writes a 32-bit screenshot into the screenshots folder that ships with
# the program folder, the window's size hints and place, Space opens "Игра на паузе" (closing it
# leaves the window where the user moved it), manual driving at full drive (the mouse) ends in an
# accident whose message box leads back to the start window.
# Usage: game_e2e.sh KANDOR DATA_FOLDER
set -u
kandor=$1 data=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/x_lib.sh"
folder=$(mktemp -d /tmp/kandor-game.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  # What the program said goes with the failure (its folder is removed on the way out).
  [ -s "$folder/out.txt" ] && sed 's/^/kandor: /' "$folder/out.txt" >&2
  exit 1
}

# The program folder as scripts/kandor lays it out (with the screenshots folder it ships).
city="$folder/Город"
"$here/../../scripts/program-folder" "$folder" "$data"
[ -d "$city" ] || fail "no sample city in $data"
map=$(ls "$city"/*.tr | head -1)
# A settings file (so no advice to read the help first): an 803 x 642 window, the 1280 x 1024
# screen's aspect to the pixel (803 x 642.4), which the aspect lock keeps as it is.
printf 'Полный экран\t0\r\nРазмер по горизонтали в оконном режиме\t803\r\nРазмер по вертикали в оконном режиме\t642\r\nДистанция видимости\t1000' \
  | iconv -f UTF-8 -t CP1251 > "$folder/config.txt"

KANDOR_PROGRAM_FOLDER=$folder "$kandor" "$map" >"$folder/out.txt" 2>&1 &
pid=$!
start=$(wait_pid_window "$pid")
[ -n "$start" ] || fail "no start window"
sleep 1
start_name=$(xdotool getwindowname "$start" 2>/dev/null)

visible() { search_pid "$pid"; }
# Waits up to $2 seconds for a visible window of the program other than those listed in $1.
wait_new_window() {
  local known=$1 limit=$2 w
  for _ in $(seq 1 $((limit * 5))); do
    for w in $(visible); do
      case " $known " in *" $w "*) ;; *) echo "$w"; return 0 ;; esac
    done
    sleep 0.2
  done
  return 1
}

# Mouse control on (the start window's box), so that the top of the cab view is full drive whatever
# the tram's power limit on the Q key.
xdotool key --window "$start" alt+m
sleep 0.3
xdotool key --window "$start" alt+g
cab=$(wait_new_window "$start" 60) || fail "the cab view did not open"
sleep 3
visible | grep -qx "$start" && fail "the start window stays visible during the game"

# Frames with the head-up display: the state frame is green or yellow, the picture not black.
x_shot "$cab" "$folder/cab.xwd" || fail "no picture of the cab view"
pixels="python3 $here/../e2e/xwd_pixels.py $folder/cab.xwd"
read -r width height < <($pixels size)
# The state frame at the bottom right: green on time, yellow off schedule.
hud=$(( $($pixels count $((width / 2)) $((height * 85 / 100)) $((width / 2)) $((height * 15 / 100)) 0,255,0) \
      + $($pixels count $((width / 2)) $((height * 85 / 100)) $((width / 2)) $((height * 15 / 100)) 255,255,0) ))
black=$($pixels count 0 0 "$width" "$height" black)
echo "cab view ${width}x${height}: $hud pixels of the state frame, $black black"
[ "$hud" -gt 50 ] || fail "the cab view shows no head-up display"
[ "$black" -lt $((width * height * 3 / 4)) ] || fail "the cab view is black"

xdotool key --window "$cab" F12
for _ in $(seq 1 25); do [ -s "$folder/screenshots/scrn0.bmp" ] && break; sleep 0.2; done
[ -s "$folder/screenshots/scrn0.bmp" ] || fail "F12 wrote no screenshot"
[ "$(head -c 2 "$folder/screenshots/scrn0.bmp")" = "BM" ] || fail "the screenshot is not a BMP file"
bits=$(od -An -tu2 -j28 -N2 "$folder/screenshots/scrn0.bmp" | tr -d ' ')
[ "$bits" = 32 ] || fail "the screenshot has $bits bits a pixel, not 32"

# The window manager is told the smallest size the aspect lock keeps (320 wide at the screen's
# aspect), so it stops a drag there.
hints=$(xprop -id "$cab" WM_NORMAL_HINTS 2>/dev/null)
grep -q "minimum size: 320 by 256" <<<"$hints" || fail "the cab view's size hints: $hints"
geometry() { xdotool getwindowgeometry "$cab" 2>/dev/null | sed -n 's/.*Geometry: //p'; }
place() { xdotool getwindowgeometry "$cab" 2>/dev/null | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p'; }
[ "$(geometry)" = 803x642 ] || fail "the cab view opened at $(geometry), not 803x642"
# The user moves the window; closing the pause menu leaves it there.
xdotool windowmove "$cab" 300 200
for _ in $(seq 1 25); do [ "$(place)" = 300,200 ] && break; sleep 0.2; done
[ "$(place)" = 300,200 ] || fail "the cab view could not be moved (at $(place))"

xdotool key --window "$cab" space
menu=$(wait_new_window "$start $cab" 10) || fail "Space opened no pause menu"
name=$(xdotool getwindowname "$menu" 2>/dev/null)
case "$name" in *"Игра на паузе"*) ;; *) fail "the pause menu is called '$name'" ;; esac
# Manual driving: the last item of "Режим игры", then "Принять".
xdotool mousemove --window "$menu" 180 160 click 1
sleep 0.3
xdotool key --window "$menu" Return 2>/dev/null
for _ in $(seq 1 25); do visible | grep -qx "$menu" || break; sleep 0.2; done
visible | grep -qx "$menu" && fail "the pause menu did not close"
sleep 0.5
[ "$(place)" = 300,200 ] || fail "closing the pause menu moved the cab view to $(place)"
[ "$(geometry)" = 803x642 ] || fail "closing the pause menu made the cab view $(geometry)"

# Doors closed and full drive (the pointer at the top of the window drags the mouse box up) until
# the tram derails or collides; the accident's message box ends the game. Pointer and keys come
# again every second, so that nothing sent before the menu's close was applied leaves the tram
# standing.
box=
for i in $(seq 1 150); do
  xdotool mousemove --window "$cab" $((200 + i % 2)) 5 2>/dev/null
  xdotool key --window "$cab" bracketright 2>/dev/null
  box=$(wait_new_window "$start $cab $menu" 1) && break
done
if [ -z "$box" ]; then
  fail "no accident within two and a half minutes"
fi
# The box says what happened; Return answers it (the key's release then finds no window: quiet).
xdotool key --window "$box" Return 2>/dev/null
# The toolkit makes a new X window each time a window is shown again: the start window is back
# when the program shows exactly one window, and it is not the cab view.
back=
for _ in $(seq 1 50); do
  ids=$(visible)
  if [ "$(echo "$ids" | grep -c .)" = 1 ] && [ "$ids" != "$cab" ] && [ "$ids" != "$box" ]; then back=$ids; break; fi
  sleep 0.2
done
[ -n "$back" ] || fail "the start window did not come back after the accident (visible: $(visible | tr '\n' ' '))"
kill -0 "$pid" 2>/dev/null || fail "the program ended with the game"
[ "$(xdotool getwindowname "$back" 2>/dev/null)" = "$start_name" ] || fail "another window than the start window came back"
echo "game ok"
