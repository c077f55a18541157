#!/usr/bin/env bash
# Real-window test of plenwick under openbox on a private Xvfb.
#
#   tests/desktop/plenwick_window_test.sh build/release/plenwick/plenwick
#
# Prints one "ok - ..." or "not ok - ..." line per check and a closing plan
# line; exits 1 if any check failed. The program is started several times in
# one X session. Every wait is bounded, and each run is killed by its PID if it
# outstays the test. Screenshots are kept in $WINDOW_TEST_ARTIFACTS (created if
# needed), else in a fresh temporary folder.

set -u

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 <path-to-plenwick>" >&2
  exit 2
fi
plenwick=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"

require_commands xdotool wmctrl xprop xwininfo import convert compare
make_artifacts plenwick-window

# One run of the program at a time: its PID and window.
pid=
wid=
# stop_run: kill the current run if it is still there, and forget it.
stop_run() {
  end_run "$pid"
  pid=
  wid=
}

# start_run NAME: start the program, wait up to 10 s for its visible window and
# up to 3 s more for it to cover the screen. Sets pid and wid; returns 1 (and
# says why) when no window appears.
start_run() {
  local before
  before=$(xdotool search --onlyvisible --classname plenwick 2>/dev/null | tr '\n' ' ')
  [ -n "$before" ] && echo "# windows of an earlier run are still there: $before"
  launch_window "$1" plenwick 10 env "$plenwick" || { stop_run; return 1; }
  wait_geometry "$wid" "0 0 $screen_w $screen_h" 3
  read -r win_x win_y win_w win_h <<<"$geo"
  return 0
}

# ---------------------------------------------------------------------------
# Case 1: with no display reachable the program says so on one line and exits 1.
run_without_display no-display "$plenwick"
[ "$status" = 1 ]
verdict "without a display (DISPLAY=$absent) it exits with status 1" "$status"
[ "$lines" = 1 ]
verdict "without a display it writes exactly one line on stderr" "$lines lines"
[[ $first == "plenwick: cannot open a display"* ]]
verdict "that line starts with 'plenwick: cannot open a display'" "$first"
echo "# stderr: $first"

# ---------------------------------------------------------------------------
# Case 2: the window under a real window manager.
start_xsession 1280x800 || { not_ok "private X session starts"; finish; }
echo "# display $DISPLAY"
read -r screen_w screen_h < <(screen_size)
screen_px=$((screen_w * screen_h))

if ! start_run run1; then
  not_ok "a visible window of class plenwick appears within 10 s"
  finish
fi
ok "a visible window of class plenwick appears"

title=$(prop "$wid" _NET_WM_NAME)
[ "$title" = '"Cazimel"' ]
verdict "title (_NET_WM_NAME) is exactly \"Cazimel\"" "$title"
class=$(prop "$wid" WM_CLASS)
[ "$class" = '"plenwick", "plenwick"' ]
verdict "WM_CLASS is plenwick" "$class"
state=", $(prop "$wid" _NET_WM_STATE),"
[[ $state == *", _NET_WM_STATE_SKIP_TASKBAR,"* ]]
verdict "state has _NET_WM_STATE_SKIP_TASKBAR" "$state"
[[ $state == *", _NET_WM_STATE_FULLSCREEN,"* ]]
verdict "state has _NET_WM_STATE_FULLSCREEN" "$state"
geo="${win_w}x${win_h}+${win_x}+${win_y} on ${screen_w}x${screen_h}"
[ "$win_x $win_y $win_w $win_h" = "0 0 $screen_w $screen_h" ]
verdict "the window covers the screen exactly: ${screen_w}x${screen_h} at 0,0" "$geo"
extents=$(prop "$wid" _NET_FRAME_EXTENTS)
[ "$extents" = "0, 0, 0, 0" ]
verdict "no frame: _NET_FRAME_EXTENTS is 0, 0, 0, 0" "${extents:-none}"

read -r icon_head icon_count < <(icon_of "$wid")
[ "$icon_head" = 16,16 ] && [ "$icon_count" -ge 258 ]
verdict "_NET_WM_ICON is 16x16" "$icon_head, $icon_count values"

# Screenshots of the whole screen, which the window covers.
sleep 0.5
shot1=$artifacts/plenwick-run1-a.png
shot2=$artifacts/plenwick-run1-b.png
screenshot "$shot1"
sleep 0.3
screenshot "$shot2"
read -r lit1 tint1 black1 ncol1 < <(pixel_census "$shot1")
read -r lit2 tint2 _ ncol2 < <(pixel_census "$shot2")
echo "# run 1: $lit1 then $lit2 pixels not black, in $ncol1 and $ncol2 colours"
# 50 discs of at most 6x6 px: at most 1800 lit pixels, and a handful of discs
# may be out of sight, but a few dozen pixels are always there.
[[ $lit1 -ge 20 && $lit1 -le 1800 ]]
verdict "first screenshot: 20 to 1800 disc pixels" "$lit1 pixels not black"
[[ $lit2 -ge 20 && $lit2 -le 1800 ]]
verdict "second screenshot: 20 to 1800 disc pixels" "$lit2 pixels not black"
[[ $black1 -ge $((screen_px - 1800)) ]]
verdict "all other pixels are pure black" "$black1 of $screen_px black"
[[ $ncol1 -ge 5 && $ncol1 -le 50 ]]
verdict "5 to 50 disc colours (one per disc, no blending)" "$ncol1 colours"
[[ $tint1 -ge 10 && $tint2 -ge 10 ]]
verdict "the discs are coloured, not only grey" "$tint1 and $tint2 pixels not grey"
moved=$(changed "$shot1" "$shot2")
[[ $moved =~ ^[0-9]+$ && $moved -ge 10 ]]
verdict "the discs move between screenshots 0.3 s apart" "$moved pixels differ"
shared=$(comm -12 <(colours "$shot1") <(colours "$shot2") | wc -l)
[[ $shared -ge $((ncol1 / 2)) ]]
verdict "a disc keeps its colour while it falls" "$shared of $ncol1 colours seen again"

# Mouse movement and clicks are ignored.
timeout 5 xdotool mousemove $((screen_w / 3)) $((screen_h / 3)) >/dev/null 2>&1
timeout 5 xdotool mousemove --window "$wid" $((screen_w / 2)) $((screen_h / 2)) click 1 >/dev/null 2>&1
sleep 0.5
alive "a mouse move and a click leave it running" "$pid"
xwininfo -id "$wid" >/dev/null 2>&1
verdict "the window is still there after the click" "window gone"
stop_run

# A second run shows another picture: other colours, other places.
if start_run run2; then
  sleep 0.5
  shot3=$artifacts/plenwick-run2-a.png
  screenshot "$shot3"
  stop_run
  read -r lit3 _ _ ncol3 < <(pixel_census "$shot3")
  differ=$(changed "$shot1" "$shot3")
  common=$(comm -12 <(colours "$shot1") <(colours "$shot3") | wc -l)
  echo "# run 2: $lit3 pixels not black in $ncol3 colours; $differ pixels differ from run 1"
  [[ $differ =~ ^[0-9]+$ && $differ -ge 10 ]]
  verdict "a second run's picture differs from the first run's" "$differ pixels differ"
  [[ $ncol3 -ge 5 && $common -le $((ncol3 / 5)) ]]
  verdict "a second run has other disc colours" "$common of $ncol3 colours also in run 1"
else
  not_ok "a second run shows its window within 10 s"
fi

# Any key ends it with status 0, each key in a fresh run.
for key in a Escape shift+F1 Shift_L Control_L F12; do
  if ! start_run "key-$key"; then
    not_ok "key $key: a window appears within 10 s"
    continue
  fi
  sleep 0.3
  focus_window "$wid"
  verdict "key $key: the window has the input focus" "${focus:-none}, window $wid"
  keyed_status "$pid" "$key" 1
  [ "$status" = 0 ]
  verdict "key $key ends it with status 0 within 1 s" "$status"
  stop_run
done

# A key already down when the window gets the focus is no press: started
# with Shift_L held (as from a launcher or Shift+Enter), it keeps running and
# drawing; the next real press, `a` with Shift still down, ends it.
timeout 5 xdotool keydown Shift_L >/dev/null 2>&1
if start_run held-shift; then
  sleep 1
  focus_window "$wid"
  verdict "held Shift_L: the window has the input focus" "${focus:-none}, window $wid"
  alive "held Shift_L: it keeps running 1 s after its window appeared" "$pid"
  shot4=$artifacts/plenwick-held-shift-a.png
  shot5=$artifacts/plenwick-held-shift-b.png
  screenshot "$shot4"
  sleep 0.3
  screenshot "$shot5"
  read -r lit4 _ _ _ < <(pixel_census "$shot4")
  moved=$(changed "$shot4" "$shot5")
  [[ $lit4 -ge 20 && $moved =~ ^[0-9]+$ && $moved -ge 10 ]]
  verdict "held Shift_L: it draws moving discs" "$lit4 pixels not black, $moved changed"
  keyed_status "$pid" a 1
  [ "$status" = 0 ]
  verdict "held Shift_L: a press of a then ends it with status 0 within 1 s" "$status"
  stop_run
else
  not_ok "held Shift_L: a window appears within 10 s"
fi
timeout 5 xdotool keyup Shift_L >/dev/null 2>&1

# The window manager's close command (WM_DELETE_WINDOW) ends it with status 0.
if start_run close; then
  sleep 0.3
  closed_status "$pid" "$wid" 3
  [ "$status" = 0 ]
  verdict "the close command ends it with status 0 within 3 s" "$status"
  stop_run
else
  not_ok "close: a window appears within 10 s"
fi

for err in "$artifacts"/run1.err "$artifacts"/run2.err "$artifacts"/key-*.err "$artifacts"/held-shift.err "$artifacts"/close.err; do
  show_stderr "$(basename "$err" .err)"
done
finish
