# shellcheck shell=bash
# Questions about X windows, asked from outside as a user's tools see them:
# properties, geometry, frame and work area, map state, focus; finding a
# run's window; the window manager's close command. Waits are bounded
# (wait_until of runs.sh).
#
#   source tests/harness/runs.sh; source tests/harness/x_windows.sh
#   find_window velorin 10 || ...; prop "$wid" _NET_WM_NAME

# prop WINDOW NAME: the property's value as xprop prints it after " = ".
prop() { xprop -id "$1" -notype "$2" 2>/dev/null | sed -n 's/^[^=]* = //p'; }

# geometry WINDOW: "x y width height" of the client area, absolute.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print x, y, w, h }'
}

# icon_of WINDOW: "<width>,<height> <values>" of its _NET_WM_ICON, a list of
# CARDINALs: width, height, then width*height pixels.
icon_of() {
  local icon head count
  icon=$(xprop -id "$1" -notype -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON 2>/dev/null | sed -n 's/^[^=]* = //p')
  head=$(echo "$icon" | cut -d, -f1-2 | tr -d ' ')
  count=$(echo "$icon" | tr ',' '\n' | grep -c '[0-9]')
  echo "${head:-none} $count"
}

# screen_size: "width height" of the screen.
screen_size() { xwininfo -root | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w, h }'; }

# map_state WINDOW: IsViewable, IsUnMapped or IsUnviewable.
map_state() { xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ { print $3 }'; }

# outer_of WINDOW: "x y width height" of the window with its frame, from
# _NET_FRAME_EXTENTS (left, right, top, bottom).
outer_of() {
  local x y w h l r t b
  read -r x y w h < <(geometry "$1")
  IFS=', ' read -r l r t b < <(prop "$1" _NET_FRAME_EXTENTS)
  echo $((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))
}
# work_area: "x y width height" of _NET_WORKAREA (the first desktop's).
work_area() { xprop -root -notype _NET_WORKAREA | sed -n 's/^[^=]* = //p' | awk -F', ' '{ print $1, $2, $3, $4 }'; }

# crop_of WINDOW: the client area clipped to the screen, as WxH+X+Y for
# convert; empty when none of it is on the screen.
crop_of() {
  local x y w h sw sh
  read -r x y w h < <(geometry "$1")
  read -r sw sh < <(screen_size)
  [ -n "$h" ] || return 0
  awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v sw="$sw" -v sh="$sh" 'BEGIN {
    x0 = x < 0 ? 0 : x; y0 = y < 0 ? 0 : y
    x1 = x + w > sw ? sw : x + w; y1 = y + h > sh ? sh : y + h
    if (x1 > x0 && y1 > y0) printf "%dx%d+%d+%d\n", x1 - x0, y1 - y0, x0, y0 }'
}

# --- Waiting for a window to be so ------------------------------------------

_geometry_is() { geo=$(geometry "$1"); [ "$geo" = "$2" ]; }
# wait_geometry WINDOW "X Y W H" SECONDS: 0 once the window has that geometry; leaves the last one seen in geo.
wait_geometry() { wait_until "$3" _geometry_is "$1" "$2"; }

_outer_is() { outer=$(outer_of "$1"); [ "$outer" = "$2" ]; }
# wait_outer WINDOW "X Y W H" SECONDS: 0 once the outer rectangle is that; leaves the last one in outer.
wait_outer() { wait_until "$3" _outer_is "$1" "$2"; }

_is_maximized() {
  local y w h
  geo=$(geometry "$1")
  read -r _ y w h <<<"$geo"
  # shellcheck disable=SC2154  # screen_w and screen_h are the caller's
  [ "$w" = "$screen_w" ] && [ $((y + h)) = "$screen_h" ]
}
# wait_maximized WINDOW SECONDS: 0 once the window spans screen_w and reaches down to screen_h; leaves the last geometry seen in geo.
wait_maximized() { wait_until "$2" _is_maximized "$1"; }

_map_state_is() { map=$(map_state "$1"); [ "$map" = "$2" ]; }
# wait_map_state WINDOW STATE SECONDS: 0 once its map state is STATE; leaves the last one in map.
wait_map_state() { wait_until "$3" _map_state_is "$1" "$2"; }

# --- Finding a run's window --------------------------------------------------

# _run_window CLASS PID: wid := the first visible window of CLASS whose
# _NET_WM_PID is PID; 1 when there is none, 2 when the run has ended.
_run_window() {
  wid=$(xdotool search --all --onlyvisible --pid "$2" --classname "$1" 2>/dev/null | head -n 1)
  [ -n "$wid" ] && return 0
  kill -0 "$2" 2>/dev/null || return 2
  return 1
}
_found_or_ended() { _run_window "$@"; [ $? -ne 1 ]; }
# find_window CLASS SECONDS [PID]: wid := the visible window of CLASS that
# belongs to run PID ($pid if not given), waiting up to the time for it;
# 1 when none came, or the run ended first.
find_window() {
  local run=${3:-$pid}
  wid=
  wait_until "$2" _found_or_ended "$1" "$run" && [ -n "$wid" ]
}

# launch_window LOG CLASS SECONDS CMD...: launch CMD (runs.sh), then wait up
# to SECONDS for its window of CLASS (find_window); sets pid and wid. When
# none comes, its stderr as "# LOG stderr:" lines, and 1.
launch_window() {
  local log=$1 class=$2 seconds=$3
  shift 3
  launch "$log" "$@"
  find_window "$class" "$seconds" && return 0
  show_stderr "$log"
  return 1
}

# windows_of_class CLASS: the windows of CLASS (mapped or not), on one line.
windows_of_class() { xdotool search --classname "$1" 2>/dev/null | tr '\n' ' '; }

_named() {
  wid=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
  [ -n "$wid" ] || { [ -n "$2" ] && ! kill -0 "$2" 2>/dev/null; }
}
# window_named TITLE_REGEX SECONDS [PID]: wid := the first window so named
# (for programs that set no _NET_WM_PID, as under wine), waiting up to the
# time for it, and no longer than run PID lasts when given; 1 when none came.
window_named() {
  wid=
  wait_until "$2" _named "$1" "${3:-}" && [ -n "$wid" ]
}

# --- Doing things to a window ------------------------------------------------

# focus_window WINDOW: activate and focus it (up to 5 s each); 0 when it has the focus; focus := the focused window.
focus_window() {
  timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1
  timeout 5 xdotool windowfocus --sync "$1" >/dev/null 2>&1
  focus=$(timeout 3 xdotool getwindowfocus 2>/dev/null)
  [ "$focus" = "$1" ]
}

# closed_status PID WINDOW SECONDS: sends the window manager's close command
# (WM_DELETE_WINDOW) to WINDOW and sets status as ended_status does, or to why
# the close could not be tried (the run had already ended, wmctrl failed).
closed_status() {
  if ! kill -0 "$1" 2>/dev/null; then
    # shellcheck disable=SC2034  # read by the caller
    status="it had ended before the close command"
  elif ! timeout 5 wmctrl -i -c "$2"; then
    status="wmctrl could not close window $2"
  else
    ended_status "$1" "$3"
  fi
}

# keyed_status PID KEY SECONDS: press KEY (xdotool's name for it) and set
# status as ended_status does, or to why it was not pressed.
keyed_status() {
  if ! kill -0 "$1" 2>/dev/null; then
    # shellcheck disable=SC2034  # read by the caller
    status="it had ended before the key"
  else
    timeout 5 xdotool key "$2" >/dev/null 2>&1
    ended_status "$1" "$3"
  fi
}

# focus_elsewhere: another program's window (xmessage, class focus-taker)
# shown and activated by the window manager, as a user switching programs
# does; focus_taker := its PID, for end_focus_taker.
focus_taker=
focus_elsewhere() {
  local taker_window='' i
  xmessage -name focus-taker "another program" >/dev/null 2>&1 &
  focus_taker=$!
  for ((i = 0; i < 50; i++)); do
    taker_window=$(xdotool search --onlyvisible --classname focus-taker 2>/dev/null | head -n 1)
    [ -n "$taker_window" ] && break
    sleep 0.1
  done
  [ -n "$taker_window" ] && timeout 5 xdotool windowactivate "$taker_window" >/dev/null 2>&1
}
# end_focus_taker: the window of focus_elsewhere goes.
end_focus_taker() {
  [ -n "$focus_taker" ] || return 0
  kill "$focus_taker" 2>/dev/null
  wait "$focus_taker" 2>/dev/null
  focus_taker=
}
