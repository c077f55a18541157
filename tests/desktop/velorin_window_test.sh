#!/usr/bin/env bash
# Real-window test of velorin under openbox and metacity on private Xvfb
# servers, at the usual 96 DPI and with Xft.dpi set to 192 and 144.
#
#   tests/desktop/velorin_window_test.sh build/release/velorin/velorin [frame_match]
#
# With the frame matcher (built in tests/) the screenshots are also matched
# pixel for pixel against the memory backend's frames.
#
# Prints one "ok - ..." or "not ok - ..." line per check and a closing plan
# line; exits 1 if any check failed. Every wait is bounded, and the program is
# killed by its PID if it outstays the test. Screenshots are kept in
# $WINDOW_TEST_ARTIFACTS (created if needed), else in a fresh temporary folder.

set -u

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -x "$1" ]; then
  echo "usage: $0 <path-to-velorin> [<path-to-frame_match>]" >&2
  exit 2
fi
velorin=$1
matcher=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"

require_commands xdotool wmctrl xprop xwininfo xev xrdb import convert compare
make_artifacts velorin-window

# ---------------------------------------------------------------------------
# Case 1: with no display reachable the program says so on one line and exits 1.
run_without_display no-display "$velorin"
[ "$status" = 1 ]
verdict "without a display (DISPLAY=$absent) it exits with status 1" "$status"
[ "$lines" = 1 ]
verdict "without a display it writes exactly one line on stderr" "$lines lines"
[[ $first == "velorin: cannot open a display"* ]]
verdict "that line starts with 'velorin: cannot open a display'" "$first"
echo "# stderr: $first"

# ---------------------------------------------------------------------------
# Helpers for the window cases.

# frame_at_map LOG WINDOW: "x y width height" the frame (the parent of
# WINDOW) had when it was first mapped, from an xev log of the root's
# substructure events.
frame_at_map() {
  local parent
  parent=$(xwininfo -tree -id "$2" 2>/dev/null | awk '/Parent window id:/ { print $4 }')
  awk -v frame="$parent" '
    /^(CreateNotify|ConfigureNotify|MapNotify) event/ { kind = $1; next }
    kind != "" && $0 ~ ("window " frame ",") {
      if (kind == "MapNotify") { print geo; exit }
      if (match($0, /\(-?[0-9]+,-?[0-9]+\), width [0-9]+, height [0-9]+/)) {
        g = substr($0, RSTART, RLENGTH)
        gsub(/[^-0-9]+/, " ", g)
        split(g, f, " ")
        geo = f[1] " " f[2] " " f[3] " " f[4]
      }
    }
    { kind = "" }' "$1"
}

# window_case WM DPI: velorin under WM with Xft.dpi set to DPI (none: unset, 96).
window_case() {
  local wm=$1 dpi=$2 tag="$1${2:+, Xft.dpi $2}" velorin_pid xev_pid
  start_xsession 1280x800 "$wm" || { not_ok "$tag: private X session starts"; return; }
  echo "# $tag: display $DISPLAY"
  [ -n "$dpi" ] && echo "Xft.dpi: $dpi" | xrdb -merge
  read -r screen_w screen_h < <(screen_size)
  launch "xev-$wm$dpi" xev -root -event substructure
  xev_pid=$pid
  sleep 0.3

  if ! launch_window "velorin-$wm$dpi" velorin 10 env "$velorin"; then
    not_ok "$tag: a visible window of class velorin appears within 10 s"
    end_runs "$pid" "$xev_pid"; stop_xsession
    return
  fi
  velorin_pid=$pid
  ok "$tag: a visible window of class velorin appears"

  # Its outer rectangle, frame and title bar included, covers the work area:
  # maximized by the window manager, or (metacity keeps tool windows from
  # being maximized) sized so by the program. Up to 4 s to get there.
  read -r -a area < <(work_area)
  want="${area[*]}"
  wait_outer "$wid" "$want" 4
  verdict "$tag: the window with its frame covers the work area ($want)" "$outer"
  read -r win_x win_y win_w win_h <<<"$(geometry "$wid")"
  read -r _ _ frame_top _ < <(prop "$wid" _NET_FRAME_EXTENTS | awk -F', ' '{ print $1, $2, $3, $4 }')
  [[ ${frame_top:-0} -gt 0 && $win_y -ge $frame_top ]]
  verdict "$tag: a title bar is above the client area" "title bar ${frame_top:-none}, client at y $win_y"

  # Before it fills the work area it is shown at its normal size: 6315 x 3960
  # twips outside, frame included, at the desktop's twips per pixel, centred.
  # Seen on openbox's frame window, which is exactly the frame it reports;
  # metacity's frame window also holds invisible resize borders.
  local twips=15 normal ow oh
  [ -n "$dpi" ] && twips=$(awk -v d="$dpi" 'BEGIN { print 1440 / d }')
  read -r ow oh < <(awk -v t="$twips" 'function r(v) { return int(v + 0.5) } BEGIN { print r(6315 / t), r(3960 / t) }')
  if [ "$wm" = openbox ]; then
    normal=$(frame_at_map "$artifacts/xev-$wm$dpi.out" "$wid")
    [ "$normal" = "$(((screen_w - ow) / 2)) $(((screen_h - oh) / 2)) $ow $oh" ]
    verdict "$tag: first shown at the normal outer size ${ow}x${oh} (6315 x 3960 twips at $twips a pixel), centred" \
      "frame mapped at ${normal:-nothing seen}"
  fi

  title=$(prop "$wid" _NET_WM_NAME)
  [ "$title" = '" Velorin 1.0"' ]
  verdict "$tag: title (_NET_WM_NAME) is exactly \" Velorin 1.0\"" "$title"
  class=$(prop "$wid" WM_CLASS)
  [ "$class" = '"velorin", "velorin"' ]
  verdict "$tag: WM_CLASS is velorin" "$class"
  type=$(prop "$wid" _NET_WM_WINDOW_TYPE)
  [ "${type%%,*}" = _NET_WM_WINDOW_TYPE_UTILITY ]
  verdict "$tag: window type is _NET_WM_WINDOW_TYPE_UTILITY" "$type"
  state=", $(prop "$wid" _NET_WM_STATE),"
  [[ $state == *", _NET_WM_STATE_SKIP_TASKBAR,"* ]]
  verdict "$tag: state has _NET_WM_STATE_SKIP_TASKBAR" "$state"

  # A fixed tool window: the window manager offers neither resizing nor
  # maximizing (openbox still offers minimizing to every tool window, and
  # metacity honours a minimize request from elsewhere, so the program
  # undoes it, below).
  actions=", $(prop "$wid" _NET_WM_ALLOWED_ACTIONS),"
  [[ $actions != *_RESIZE,* && $actions != *_MAXIMIZE_* ]]
  verdict "$tag: _NET_WM_ALLOWED_ACTIONS has no resize and no maximize" "$actions"
  if [ "$wm" = metacity ]; then
    [[ $actions != *_MINIMIZE,* ]]
    verdict "$tag: _NET_WM_ALLOWED_ACTIONS has no minimize" "$actions"
  fi
  hints=$(xprop -id "$wid" WM_NORMAL_HINTS | tr '\n' ' ')
  [[ $hints == *"minimum size: $win_w by $win_h"*"maximum size: $win_w by $win_h"* ]]
  verdict "$tag: size hints fix the client area at ${win_w}x${win_h}" "$hints"

  # Nothing the user does unmaximizes, resizes or minimizes it.
  timeout 5 wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
  sleep 0.7
  wait_outer "$wid" "$want" 2
  verdict "$tag: wmctrl -b remove,maximized_vert,maximized_horz leaves it over the work area" "$outer"
  read -r ox oy _ _ <<<"$outer"
  timeout 5 xdotool mousemove $((ox + 300)) $((oy + frame_top / 2)) click --repeat 2 --delay 120 1 >/dev/null 2>&1
  sleep 0.7
  wait_outer "$wid" "$want" 2
  verdict "$tag: a double click on the title bar leaves it over the work area" "$outer"
  timeout 5 xdotool windowsize "$wid" 400 300 >/dev/null 2>&1
  sleep 0.7
  wait_outer "$wid" "$want" 2
  verdict "$tag: a resize request (xdotool windowsize 400 300) leaves it over the work area" "$outer"
  timeout 5 xdotool windowminimize "$wid" >/dev/null 2>&1
  sleep 1
  wait_map_state "$wid" IsViewable 2
  verdict "$tag: xdotool windowminimize leaves it mapped (viewable 1 s later)" "map state ${map:-none}"
  wait_outer "$wid" "$want" 2
  verdict "$tag: after the minimize request it still covers the work area" "$outer"

  read -r icon_head icon_count < <(icon_of "$wid")
  [ "$icon_head" = 16,16 ] && [ "$icon_count" -ge 258 ]
  verdict "$tag: _NET_WM_ICON is 16x16" "$icon_head, $icon_count values"

  # Screenshots of the whole screen, judged on the client area only.
  read -r win_x win_y win_w win_h <<<"$(geometry "$wid")"
  crop="${win_w}x${win_h}+${win_x}+${win_y}"
  sleep 0.3
  shot1=$artifacts/velorin-$wm$dpi-1.png
  shot2=$artifacts/velorin-$wm$dpi-2.png
  screenshot "$shot1"
  sleep 0.5
  screenshot "$shot2"
  read -r lit1 tint1 < <(lit "$shot1" "$crop")
  read -r lit2 tint2 < <(lit "$shot2" "$crop")
  [[ $lit1 -ge 20 && $lit1 -le 2000 ]]
  verdict "$tag: first screenshot: 20 to 2000 dots on black" "$lit1 pixels not black"
  [[ $lit2 -ge 20 && $lit2 -le 2000 ]]
  verdict "$tag: second screenshot: 20 to 2000 dots on black" "$lit2 pixels not black"
  [[ $tint1 = 0 && $tint2 = 0 ]]
  verdict "$tag: the dots are grey or white" "$tint1 and $tint2 tinted pixels"
  moved=$(changed "$shot1" "$shot2" "$crop")
  echo "# $tag: client area $crop: $lit1 then $lit2 pixels not black, $moved pixels changed"
  [[ $moved =~ ^[0-9]+$ && $moved -ge 10 ]]
  verdict "$tag: the dots move between screenshots 0.5 s apart" "$moved pixels differ"

  # The dots are where the outer size, frame included, and the desktop's twips
  # per pixel put them: a screenshot of the client area is one of the frames
  # the memory backend draws with that frame and those twips, and none of
  # those it draws with no frame (the drawing area's own middle). A shot
  # taken while a frame is being shown may fall between two: up to 4 tries.
  if [ -n "$matcher" ]; then
    local l r t b tick="" nomatch="" try rgb=$artifacts/client-$wm$dpi.rgb
    IFS=', ' read -r l r t b < <(prop "$wid" _NET_FRAME_EXTENTS)
    for ((try = 0; try < 4; try++)); do
      import -window root "$artifacts/match-$wm$dpi.png"
      convert "$artifacts/match-$wm$dpi.png" -crop "$crop" +repage -depth 8 "rgb:$rgb"
      tick=$("$matcher" velorin "$win_w" "$win_h" "$rgb" --frame "$l,$t,$r,$b" --twips "$twips") && tick=${tick#tick } && break
    done
    [[ $tick =~ ^[0-9]+$ ]]
    verdict "$tag: the screenshot is the memory backend's tick $tick with the frame $l,$t,$r,$b at $twips twips a pixel" "${tick:-no match}"
    nomatch=$("$matcher" velorin "$win_w" "$win_h" "$rgb" --frame 0,0,0,0 --twips "$twips")
    [ "$nomatch" = none ]
    verdict "$tag: and no tick drawn about the middle of the drawing area (no frame) matches it" "tick $nomatch"
  fi

  # Keys and clicks are not handled: the window must survive them.
  focus_window "$wid"
  verdict "$tag: the window has the input focus" "${focus:-none}, window $wid"
  timeout 5 xdotool key a Escape
  sleep 0.5
  alive "$tag: keys a and Escape leave it running" "$velorin_pid"
  timeout 5 xdotool mousemove --window "$wid" $((win_w / 3)) $((win_h / 3)) click 1
  sleep 0.5
  alive "$tag: a mouse click leaves it running" "$velorin_pid"

  # The window manager's close command (WM_DELETE_WINDOW) ends it with status 0.
  closed_status "$velorin_pid" "$wid" 3
  [ "$status" = 0 ]
  verdict "$tag: the close command ends it with status 0 within 3 s" "$status"
  show_stderr "velorin-$wm$dpi"
  end_runs "$velorin_pid" "$xev_pid"
  stop_xsession
}

window_case openbox ""
window_case metacity ""
window_case openbox 192
window_case openbox 144
finish
