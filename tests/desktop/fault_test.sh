#!/usr/bin/env bash
# Faults of the window system, with real windows on private Xvfb servers:
# the X server going away, SIGTERM and SIGINT, minimize and restore (velorin
# refuses to be minimized), resizing both to 1x1 and past the screen (with no
# window manager; velorin goes back over the screen), a window manager restart, and the
# screen changing size under the programs (xrandr --fb on Xvfb); the server
# gone with stdout and stderr closed, and the client killed (xkill, xdotool
# windowkill) while the server runs on.
#
#   tests/desktop/fault_test.sh build/release/velorin/velorin build/release/plenwick/plenwick
#
# Prints one "ok - ..." or "not ok - ..." line per check and a closing plan
# line; exits 1 if any check failed. Every wait is bounded, and every program
# this script starts is killed by its PID if it outstays the test.
# Screenshots and logs are kept in $WINDOW_TEST_ARTIFACTS (created if needed),
# else in a fresh temporary folder.

set -u

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $0 <path-to-velorin> <path-to-plenwick>" >&2
  exit 2
fi
velorin=$1
plenwick=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"

require_commands Xvfb openbox xdotool wmctrl xprop xwininfo xrandr xdpyinfo xkill import convert compare env
# SIGINT runs need env's --default-signal (GNU coreutils 8.31 and later).
env --default-signal=INT true 2>/dev/null || { echo "$0: env has no --default-signal" >&2; exit 2; }
make_artifacts window-faults

# drawing NAME WINDOW KIND: screenshots judged on the window's client area.
# KIND "dots" wants grey dots on black (velorin), "discs" coloured discs on
# black (plenwick). First, up to 3 s for the whole area to be painted (a
# window that has just grown shows what was there before until the program
# paints it); then a second shot 0.5 s later, and the picture must move.
drawing() {
  local name=$1 w=$2 kind=$3 crop a b lit1 tint1 max t0 ms i
  crop=$(crop_of "$w")
  if [ -z "$crop" ]; then
    not_ok "$name: its client area is on the screen (saw: $(geometry "$w"))"
    return
  fi
  # velorin draws up to 2000 dot pixels; plenwick 50 discs of at most 6x6.
  if [ "$kind" = dots ]; then max=2000; else max=1800; fi
  t0=$(now_us)
  for ((i = 0; i < 30; i++)); do
    snap "$name-a"; a=$shot
    read -r lit1 tint1 < <(lit "$a" "$crop")
    [ "$lit1" -le "$max" ] && break
    [ $(($(now_us) - t0)) -gt 3000000 ] && break
    sleep 0.1
  done
  ms=$((($(now_us) - t0) / 1000))
  [ "$lit1" -le "$max" ]
  verdict "$name: the whole client area is painted within 3 s (black but for at most $max $kind pixels)" \
    "$lit1 pixels not black after $ms ms"
  sleep 0.5
  snap "$name-b"; b=$shot
  echo "# $name: client area $crop; $a"
  [ "$i" -gt 0 ] && echo "# $name: the first shot judged was taken $ms ms in, after $i with more lit pixels"
  if [ "$kind" = dots ]; then
    moving_picture "$name" dots "$a" "$b" "$crop" 0.5 5 5
    local qs
    qs=$(quarters "$b" "$crop")
    [[ " $qs " != *" 0 "* ]]
    verdict "$name: dots in all four quarters of the client area" "$qs pixels not black"
  else
    moving_picture "$name" discs "$a" "$b" "$crop" 0.5 20 5
  fi
}

# ---------------------------------------------------------------------------
# Case 1: the X server goes away under the program. Each program gets an Xvfb
# of its own with no window manager; the server is stopped with SIGTERM while
# the program draws on it.
lost_display() {
  local name=$1 prog=$2 disp line first lines t0 ms i lit1 _t
  if ! start_bare_xvfb 1024x768; then
    not_ok "$name: a separate Xvfb starts for the lost-display case"
    return
  fi
  disp=$BARE_XVFB_DISPLAY
  echo "# $name: separate Xvfb on $disp"
  launch "$name-lost" env -u WAYLAND_DISPLAY DISPLAY="$disp" "$prog"
  # It must be drawing when the server goes: wait for lit pixels on the screen
  # (velorin asks to be maximized and, with no window manager, opens over the
  # work area at once).
  lit1=0
  for ((i = 0; i < 20; i++)); do
    sleep 0.3
    kill -0 "$pid" 2>/dev/null || break
    snap "$name-lost" "$disp"
    read -r lit1 _t < <(lit "$shot" 1024x768+0+0)
    [ "$lit1" -gt 0 ] && break
  done
  [ "$lit1" -gt 0 ]
  verdict "$name: draws on the separate Xvfb $disp before it goes" "$lit1 pixels not black within 6 s"

  t0=$(now_us)
  kill -TERM "$BARE_XVFB_PID"
  ended_status "$pid" 2
  ms=$((($(now_us) - t0) / 1000))
  [[ $status =~ ^[0-9]+$ ]] || kill_now "$pid"
  stop_bare_xvfb
  lines=$(awk 'END { print NR }' "$artifacts/$name-lost.err")
  first=$(head -n 1 "$artifacts/$name-lost.err")
  line="$name: lost the connection to the display $disp"
  [[ $status =~ ^[0-9]+$ ]]
  verdict "$name: ends within 2 s of its X server going away" "$status"
  [[ $status =~ ^[0-9]+$ ]] && echo "# $name: ended $ms ms after the server was told to stop, status $status"
  [[ $status =~ ^[0-9]+$ && $status -ne 0 ]]
  verdict "$name: exits with a non-zero status when its X server goes away" "$status"
  [[ $status =~ ^[0-9]+$ && $status -lt 128 ]]
  verdict "$name: that exit is its own, not a signal's (status below 128)" "$status"
  [ "$lines" = 1 ]
  verdict "$name: writes exactly one line on stderr when its X server goes away" "$lines lines"
  [[ $first == "$name: "* ]]
  verdict "$name: that line starts with '$name: '" "$first"
  [[ $first == "$line" || $first == "$line.0" ]]
  verdict "$name: that line is '$line'" "$first"
  [ "$lines" -gt 1 ] && sed "s/^/# $name stderr: /" "$artifacts/$name-lost.err"
}
lost_display velorin "$velorin"
lost_display plenwick "$plenwick"

# Case 1b: the same with stdout and stderr closed (`>&- 2>&-`): the
# connection must not have taken descriptor 2, so the line about the lost
# display goes nowhere rather than into the dead socket, and the program ends
# with its own status 1, not by SIGPIPE.
# The same with stderr a pipe whose reader has gone: the line fails with
# EPIPE, and the status is still the program's own.
lost_display_closed_output() {
  local name=$1 prog=$2 how=$3 disp
  if ! start_bare_xvfb 1024x768; then
    not_ok "$name: a separate Xvfb starts for the case of stderr $how"
    return
  fi
  disp=$BARE_XVFB_DISPLAY
  if [ "$how" = closed ]; then
    env -u WAYLAND_DISPLAY DISPLAY="$disp" "$prog" >&- 2>&- &
  else
    env -u WAYLAND_DISPLAY DISPLAY="$disp" "$prog" >/dev/null 2> >(true) &
  fi
  pid=$!
  started="$started $pid"
  sleep 1.5
  alive "$name: runs with stderr $how" "$pid"
  kill -TERM "$BARE_XVFB_PID"
  ended_status "$pid" 2 || kill_now "$pid"
  stop_bare_xvfb
  [ "$status" = 1 ]
  verdict "$name: with stderr $how, its X server going away ends it with status 1" "$status"
}
for how in closed "a pipe nobody reads"; do
  lost_display_closed_output velorin "$velorin" "$how"
  lost_display_closed_output plenwick "$plenwick" "$how"
done

# Case 1c: the server kills the client (XKillClient, what xkill and xdotool
# windowkill send) and runs on: as for a window destroyed, status 0, with one
# line that says the client was killed, not that the display was lost.
killed_client() {
  local name=$1 prog=$2 tool=$3 disp first lines tag=$1-killed-by-$3
  if ! start_bare_xvfb 1024x768; then
    not_ok "$tag: a separate Xvfb starts"
    return
  fi
  disp=$BARE_XVFB_DISPLAY
  launch "$tag" env -u WAYLAND_DISPLAY DISPLAY="$disp" "$prog"
  if DISPLAY=$disp find_window "$name" 10; then
    if [ "$tool" = xkill ]; then
      DISPLAY=$disp timeout 5 xkill -id "$wid" >/dev/null 2>&1
    else
      DISPLAY=$disp timeout 5 xdotool windowkill "$wid" >/dev/null 2>&1
    fi
    ended_status "$pid" 2 || kill_now "$pid"
    [ "$status" = 0 ]
    verdict "$tag: ends with status 0" "$status"
    lines=$(awk 'END { print NR }' "$artifacts/$tag.err")
    first=$(head -n 1 "$artifacts/$tag.err")
    [[ $lines = 1 && $first == "$name: "*killed*"$disp still answers" ]]
    verdict "$tag: one line, saying it was killed while the display still answers" "$lines lines: $first"
    alive "$tag: the X server runs on" "$BARE_XVFB_PID"
  else
    not_ok "$tag: a window appears on $disp within 10 s"
    end_run "$pid"
  fi
  stop_bare_xvfb
}
for tool in xkill xdotool; do
  killed_client velorin "$velorin" "$tool"
  killed_client plenwick "$plenwick" "$tool"
done

# _size_is WINDOW "W H": 0 when the client area has that size; size_seen := the one it has.
# shellcheck disable=SC2317  # called through wait_until
_size_is() {
  local gw gh
  read -r _ _ gw gh < <(geometry "$1")
  size_seen="$gw $gh"
  [ "$size_seen" = "$2" ]
}

# ---------------------------------------------------------------------------
# Case 4: each program resized to 1x1, larger than the screen, and 900x600
# on an Xvfb with no window manager, where a resize request is carried out as
# it is. Plenwick keeps the size it is given; velorin, maximized and fixed
# over the work area where no window manager runs, goes back over the screen
# (under a window manager its size is fixed).
resize_case() {
  local name=$1 prog=$2 kind=$3 i size w h gw gh reached vw
  if ! start_bare_xvfb 1280x800; then
    not_ok "$name: a separate Xvfb starts for the resize case"
    return
  fi
  local session_display=${DISPLAY:-}
  export DISPLAY=$BARE_XVFB_DISPLAY
  launch "$name-resize" env -u WAYLAND_DISPLAY "$prog"
  if ! find_window "$name" 10; then
    not_ok "$name: a window appears on $DISPLAY (no window manager) within 10 s"
  else
    vw=$wid
    for size in 1x1 3000x2000 900x600; do
      w=${size%x*}
      h=${size#*x}
      timeout 5 xdotool windowsize "$vw" "$w" "$h" >/dev/null 2>&1
      if [ "$name" = velorin ]; then
        sleep 0.3
        wait_until 2 _size_is "$vw" "1280 800"
        verdict "$name: with no window manager a resize to $size is undone: it covers the screen again within 2 s" \
          "${size_seen/ /x}"
      else
        wait_until 3 _size_is "$vw" "$w $h"
        reached=$size_seen
        sleep 0.5
        read -r _ _ gw gh < <(geometry "$vw")
        [ "$reached" = "$w $h" ] && [ "$gw $gh" = "$w $h" ]
        verdict "$name: with no window manager the window is resized to $size and stays so for 0.5 s" \
          "${reached/ /x}, then ${gw}x${gh}"
      fi
      alive "$name: keeps running at $size" "$pid"
    done
    # Drawn at the size it has now: velorin's own again, plenwick's the last asked.
    if [ "$name" = velorin ]; then drawing "$name-after-resizes" "$vw" "$kind"; else drawing "$name-900x600" "$vw" "$kind"; fi
  fi
  end_run "$pid"
  export DISPLAY=$session_display
  stop_bare_xvfb
}
resize_case velorin "$velorin" dots
resize_case plenwick "$plenwick" discs

# ---------------------------------------------------------------------------
# The session all other cases share. It starts at 1920x1080 so that the last
# case can shrink the screen.
start_xsession 1920x1080 || { not_ok "private X session starts"; finish; }
echo "# display $DISPLAY"
read -r screen_w screen_h < <(screen_size)

# start_run NAME PROG LOG [ENV-ARGS...]: start the program in the session and
# wait for its window: up to 10 s to appear, and up to 3 s more to reach its
# final size (velorin maximized, plenwick the whole screen). Sets pid and wid.
start_run() {
  local name=$1 prog=$2 log=$3
  shift 3
  launch_window "$log" "$name" 10 env "$@" "$prog" || return 1
  wait_maximized "$wid" 3
  return 0
}

# ---------------------------------------------------------------------------
# _none_of_class CLASS: 0 when no window of CLASS is left; left := those there are.
# shellcheck disable=SC2317  # called through wait_until
_none_of_class() { left=$(windows_of_class "$1"); [ -z "$left" ]; }

# Case 2: SIGTERM and SIGINT end the program at once, with status 0, and take
# its window along.
signal_case() {
  local name=$1 prog=$2 sig=$3 left i ms t0
  local -a envargs=()
  # A background job of a non-interactive bash starts with SIGINT ignored,
  # and a program keeps an ignore it inherits (as Unix programs do), so the
  # SIGINT run gets SIGINT back to its default first.
  [ "$sig" = INT ] && envargs=(--default-signal=INT)
  if ! start_run "$name" "$prog" "$name-sig$sig" "${envargs[@]}"; then
    not_ok "$name: SIG$sig run: a window appears within 10 s"
    return
  fi
  sleep 0.5
  t0=$(now_us)
  signalled_status "$pid" "$sig" 1
  ms=$((($(now_us) - t0) / 1000))
  [[ $status =~ ^[0-9]+$ ]] && echo "# $name: ended $ms ms after SIG$sig, status $status"
  [ "$status" = 0 ]
  verdict "$name: SIG$sig ends it within 1 s with status 0" "$status"
  # The X server drops a client's windows as soon as it sees the connection
  # close; give it up to 1 s.
  wait_until 1 _none_of_class "$name"
  verdict "$name: after SIG$sig no window of class $name is left" "windows $left"
  end_run "$pid"
}
signal_case velorin "$velorin" TERM
signal_case velorin "$velorin" INT
signal_case plenwick "$plenwick" TERM
signal_case plenwick "$plenwick" INT

# ---------------------------------------------------------------------------
# Case 3: minimize and restore.
# _hidden WINDOW: 0 when it is there but not viewable; map := its map state.
# shellcheck disable=SC2317  # called through wait_until
_hidden() { map=$(map_state "$1"); [ -n "$map" ] && [ "$map" != IsViewable ]; }
minimize_case() {
  local name=$1 w=$2 p=$3 kind=$4
  timeout 5 xdotool windowminimize "$w" >/dev/null 2>&1
  wait_until 3 _hidden "$w"
  verdict "$name: the window is minimized (not viewable)" "map state ${map:-none}"
  sleep 0.5
  alive "$name: keeps running while minimized" "$p"
  timeout 5 wmctrl -i -a "$w"
  wait_map_state "$w" IsViewable 3
  verdict "$name: the window is restored (viewable again)" "map state ${map:-none}"
  sleep 0.3
  alive "$name: keeps running after the restore" "$p"
  if [ "$kind" = discs ]; then
    wait_geometry "$w" "0 0 $screen_w $screen_h" 3
    verdict "$name: after the restore it covers the screen: ${screen_w}x${screen_h} at 0,0" "$geo"
  fi
  drawing "$name-restored" "$w" "$kind"
}

# fixed_minimize_case NAME WINDOW PID: a window that may not be minimized
# comes back at once after a minimize request, and keeps drawing.
fixed_minimize_case() {
  local name=$1 w=$2 p=$3
  timeout 5 xdotool windowminimize "$w" >/dev/null 2>&1
  sleep 0.5
  wait_map_state "$w" IsViewable 2
  verdict "$name: after a minimize request the window is viewable again within 2.5 s" "map state ${map:-none}"
  alive "$name: keeps running after the minimize request" "$p"
  drawing "$name-minimize-refused" "$w" dots
}

# velorin, a fixed tool window: a minimize request is undone at once. The
# same run later sees the window manager restart.
if start_run velorin "$velorin" velorin-main; then
  vpid=$pid
  vwid=$wid
  echo "# velorin: window $vwid at $(geometry "$vwid")"
  fixed_minimize_case velorin "$vwid" "$vpid"

  # -------------------------------------------------------------------------
else
  not_ok "velorin: a window appears within 10 s"
  vpid=
  vwid=
fi

# plenwick: one run through minimize/restore, which then also sees the window
# manager restart.
if start_run plenwick "$plenwick" plenwick-main; then
  ppid=$pid
  pwid=$wid
  minimize_case plenwick "$pwid" "$ppid" discs
else
  not_ok "plenwick: a window appears within 10 s"
  ppid=
  pwid=
fi

# ---------------------------------------------------------------------------
# Case 6: the window manager is restarted (openbox --replace) under both runs.
old_wm=$XSESSION_WM_PID
replace_xsession_wm
verdict "openbox --replace: the old openbox ($old_wm) ended and the new one ($XSESSION_WM_PID) manages the screen" \
  "see the lines above"
sleep 1
if [ -n "$vpid" ]; then
  alive "velorin: keeps running across the window manager restart" "$vpid"
fi
if [ -n "$ppid" ]; then
  alive "plenwick: keeps running across the window manager restart" "$ppid"
  timeout 5 wmctrl -i -a "$pwid"
  # The new openbox takes the windows over one by one; on a loaded machine
  # putting the full-screen one back over the screen was seen to take over 3 s.
  wait_geometry "$pwid" "0 0 $screen_w $screen_h" 8
  verdict "plenwick: after the restart it covers the screen: ${screen_w}x${screen_h} at 0,0" "$geo"
  drawing plenwick-wm-restart "$pwid" discs
fi
if [ -n "$vpid" ]; then
  # Activated, it comes above the full-screen plenwick.
  timeout 5 wmctrl -i -a "$vwid"
  sleep 0.5
  drawing velorin-wm-restart "$vwid" dots
  # The window manager's close command still ends it with status 0.
  closed_status "$vpid" "$vwid" 3
  [ "$status" = 0 ]
  verdict "velorin: after the restart the close command ends it with status 0 within 3 s" "$status"
  end_run "$vpid"
fi
if [ -n "$ppid" ]; then
  # A key still ends it with status 0.
  focus_window "$pwid"
  verdict "plenwick: after the restart its window gets the input focus" "${focus:-none}, window $pwid"
  keyed_status "$ppid" a 1
  [ "$status" = 0 ]
  verdict "plenwick: after the restart a key ends it with status 0 within 1 s" "$status"
  end_run "$ppid"
fi

# ---------------------------------------------------------------------------
# Case 5, last: the screen changes size under both programs. After Xvfb's
# framebuffer shrinks its output has no mode left, and programs started then
# find no display; so both runs start first, and nothing starts afterwards.
vpid=
ppid=
if start_run velorin "$velorin" velorin-screen; then
  vpid=$pid
  vwid=$wid
else
  not_ok "velorin: a window appears within 10 s (screen size case)"
fi
if start_run plenwick "$plenwick" plenwick-screen; then
  ppid=$pid
  pwid=$wid
else
  not_ok "plenwick: a window appears within 10 s (screen size case)"
fi
sleep 0.5
for size in 1280x720 1920x1080; do
  w=${size%x*}
  h=${size#*x}
  # On Xvfb this reports a BadValue about the CRTC, yet the framebuffer does
  # change: the dimensions are what counts.
  timeout 10 xrandr --fb "$size" >>"$artifacts/xrandr.log" 2>&1
  dims=$(xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2 }')
  [ "$dims" = "$size" ]
  verdict "xrandr --fb $size: the screen is now $size" "${dims:-no answer}"
  screen_w=$w
  screen_h=$h
  if [ -n "$ppid" ]; then
    wait_geometry "$pwid" "0 0 $w $h" 3
    verdict "plenwick: the window follows the screen to $size at 0,0" "$geo"
    alive "plenwick: keeps running at screen size $size" "$ppid"
    drawing "plenwick-screen-$size" "$pwid" discs
  fi
  if [ -n "$vpid" ]; then
    alive "velorin: keeps running at screen size $size" "$vpid"
    wait_outer "$vwid" "$(work_area)" 3
    verdict "velorin: with its frame it follows the screen to the work area $(work_area)" "$outer"
    echo "# velorin: window at $(geometry "$vwid") on a $size screen"
  fi
done
for run in "velorin $vpid" "plenwick $ppid"; do
  read -r name p <<<"$run"
  [ -n "$p" ] || continue
  signalled_status "$p" TERM 1
  [ "$status" = 0 ]
  verdict "$name: after the screen changes SIGTERM ends it with status 0 within 1 s" "$status"
  end_run "$p"
done

for err in "$artifacts"/*.err; do
  case $err in *-lost.err) continue ;; esac
  show_stderr "$(basename "$err" .err)"
done
finish
