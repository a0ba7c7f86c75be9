# Finding windows and taking their pictures from an end-to-end script (sourced by the scripts of
# both programs), on an X server where windows come and go at any moment.
#
# `xdotool search` and `xwd` walk the tree of every window of the server and die on the first one
# that goes while they look (BadWindow): a program closing down, a box hiding, the toolkit making a
# window anew. A single search can thus come back empty while the window is there. Searches and
# pictures are therefore repeated until one ends cleanly, and "no such window" is only believed
# from a search that did.

# `xdotool search ARGS...` until a search ends without an X error: prints the windows it found, one
# a line (none when there are none); false when every try died.
x_search() {
  local out
  for _ in $(seq 20); do
    out=$(xdotool search "$@" 2>&1)
    if ! grep -q "X Error" <<<"$out"; then
      grep -E '^[0-9]+$' <<<"$out"
      return 0
    fi
    sleep 0.05
  done
  return 1
}
# The visible windows of a process, one a line; false when no search ended cleanly.
search_pid() {  # PID
  x_search --onlyvisible --pid "$1"
}
# Waits up to the given seconds (default 60) for a window of the process; prints the first found.
# Extra arguments go to the search (--onlyvisible).
wait_pid_window() {  # PID [SECONDS [SEARCH_ARGS...]]
  local pid=$1 limit=${2:-60} w
  shift
  [ $# -gt 0 ] && shift
  for _ in $(seq $((limit * 10))); do
    w=$(x_search "$@" --pid "$pid" | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# A picture of the window in XWD format, taken again when xwd dies on another window; false when
# the window cannot be taken (it has gone).
x_shot() {  # WINDOW FILE
  for _ in $(seq 20); do
    xwd -id "$1" -silent -out "$2" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
