#!/usr/bin/env bash
# Real-window test of velorin under openbox on a private Xvfb.
#
#   tests/window/velorin_window_test.sh build/release/velorin/velorin
#
# Prints one "ok - ..." or "not ok - ..." line per check and a closing plan
# line; exits 1 if any check failed. Every wait is bounded, and the program is
# killed by its PID if it outstays the test. Screenshots are kept in
# $WINDOW_TEST_ARTIFACTS (created if needed), else in a fresh temporary folder.

set -u

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 <path-to-velorin>" >&2
  exit 2
fi
velorin=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=xsession.sh
source "$here/xsession.sh"
# shellcheck source-path=SCRIPTDIR source=checks.sh
source "$here/checks.sh"

require_commands xdotool wmctrl xprop xwininfo import convert compare
make_artifacts velorin-window

velorin_pid=
# shellcheck disable=SC2317  # called from the EXIT trap
cleanup() {
  end_run "$velorin_pid"
  stop_xsession
}

# ---------------------------------------------------------------------------
# Case 1: with no display reachable the program says so on one line and exits 1.
# DISPLAY names a number no server answers on; an empty runtime folder keeps a
# Wayland compositor of the surrounding desktop out of reach.
absent=$(absent_display)
runtime=$(mktemp -d "${TMPDIR:-/tmp}/velorin-noruntime.XXXXXX")
launch no-display env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$absent" XDG_RUNTIME_DIR="$runtime" "$velorin"
ended_status "$pid" 5 || { kill_now "$pid"; status=timeout; }
rmdir "$runtime"
lines=$(awk 'END { print NR }' "$artifacts/no-display.err")
first=$(head -n 1 "$artifacts/no-display.err")
[ "$status" = 1 ]
verdict "without a display (DISPLAY=$absent) it exits with status 1" "$status"
[ "$lines" = 1 ]
verdict "without a display it writes exactly one line on stderr" "$lines lines"
[[ $first == "velorin: cannot open a display"* ]]
verdict "that line starts with 'velorin: cannot open a display'" "$first"
echo "# stderr: $first"

# ---------------------------------------------------------------------------
# Case 2: the window under a real window manager.
start_xsession 1280x800 || { not_ok "private X session starts"; finish; }
trap cleanup EXIT
echo "# display $DISPLAY"
read -r screen_w screen_h < <(screen_size)

launch velorin env -u SDL_VIDEODRIVER "$velorin"
velorin_pid=$pid

wid=$(timeout 10 xdotool search --sync --onlyvisible --classname velorin 2>/dev/null | head -n 1)
if [ -z "$wid" ]; then
  not_ok "a visible window of class velorin appears within 10 s"
  sed 's/^/# velorin: /' "$artifacts/velorin.err"
  finish
fi
ok "a visible window of class velorin appears"

# Maximizing happens after the window is mapped: give the window manager up to
# 3 s to get there before judging the size.
wait_maximized "$wid" 3
read -r win_x win_y win_w win_h <<<"$geo"
frame_top=$(prop "$wid" _NET_FRAME_EXTENTS | awk -F', ' '{ print $3 }')

title=$(prop "$wid" _NET_WM_NAME)
[ "$title" = '" Velorin 1.0"' ]
verdict "title (_NET_WM_NAME) is exactly \" Velorin 1.0\"" "$title"
class=$(prop "$wid" WM_CLASS)
[ "$class" = '"velorin", "velorin"' ]
verdict "WM_CLASS is velorin" "$class"
type=$(prop "$wid" _NET_WM_WINDOW_TYPE)
[ "${type%%,*}" = _NET_WM_WINDOW_TYPE_UTILITY ]
verdict "window type is _NET_WM_WINDOW_TYPE_UTILITY" "$type"
state=", $(prop "$wid" _NET_WM_STATE),"
[[ $state == *", _NET_WM_STATE_SKIP_TASKBAR,"* ]]
verdict "state has _NET_WM_STATE_SKIP_TASKBAR" "$state"
[[ $state == *", _NET_WM_STATE_MAXIMIZED_VERT,"* && $state == *", _NET_WM_STATE_MAXIMIZED_HORZ,"* ]]
verdict "state has _NET_WM_STATE_MAXIMIZED_VERT and _HORZ" "$state"
geo="${win_w}x${win_h}+${win_x}+${win_y} on ${screen_w}x${screen_h}, title bar ${frame_top:-?}"
[ "$win_x" = 0 ] && [ "$win_w" = "$screen_w" ]
verdict "client area spans the screen width" "$geo"
[[ $frame_top -gt 0 && $win_y = "$frame_top" && $((win_y + win_h)) = "$screen_h" ]]
verdict "client area reaches from below the title bar to the bottom" "$geo"

# The icon is a list of CARDINALs: width, height, then width*height pixels.
icon=$(xprop -id "$wid" -notype -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON 2>/dev/null | sed -n 's/^[^=]* = //p')
icon_head=$(echo "$icon" | cut -d, -f1-2 | tr -d ' ')
icon_count=$(echo "$icon" | tr ',' '\n' | grep -c '[0-9]')
[ "$icon_head" = 16,16 ] && [ "$icon_count" -ge 258 ]
verdict "_NET_WM_ICON is 16x16" "${icon_head:-none}, $icon_count values"

# Screenshots of the whole screen, judged on the client area only.
crop="${win_w}x${win_h}+${win_x}+${win_y}"
sleep 0.5
shot1=$artifacts/velorin-1.png
shot2=$artifacts/velorin-2.png
screenshot "$shot1"
sleep 0.5
screenshot "$shot2"
read -r lit1 tint1 < <(lit "$shot1" "$crop")
read -r lit2 tint2 < <(lit "$shot2" "$crop")
[[ $lit1 -ge 20 && $lit1 -le 2000 ]]
verdict "first screenshot: 20 to 2000 dots on black" "$lit1 pixels not black"
[[ $lit2 -ge 20 && $lit2 -le 2000 ]]
verdict "second screenshot: 20 to 2000 dots on black" "$lit2 pixels not black"
[[ $tint1 = 0 && $tint2 = 0 ]]
verdict "the dots are grey or white" "$tint1 and $tint2 tinted pixels"
moved=$(compare -metric AE \( "$shot1" -crop "$crop" +repage \) \( "$shot2" -crop "$crop" +repage \) null: 2>&1)
echo "# client area $crop: $lit1 then $lit2 pixels not black, $moved pixels changed"
[[ $moved =~ ^[0-9]+$ && $moved -ge 10 ]]
verdict "the dots move between screenshots 0.5 s apart" "$moved pixels differ"

# Keys and clicks are not handled: the window must survive them. Focus it first
# so the keys really go to it.
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
xdotool windowfocus --sync "$wid" >/dev/null 2>&1
focus=$(timeout 3 xdotool getwindowfocus 2>/dev/null)
[ "$focus" = "$wid" ]
verdict "the window has the input focus" "$focus, window $wid"
timeout 5 xdotool key a Escape
sleep 0.5
alive "keys a and Escape leave it running" "$velorin_pid"
timeout 5 xdotool mousemove --window "$wid" $((win_w / 3)) $((win_h / 3)) click 1
sleep 0.5
alive "a mouse click leaves it running" "$velorin_pid"
xwininfo -id "$wid" >/dev/null 2>&1
verdict "the window is still there after keys and click" "window gone"

# The window manager's close command (WM_DELETE_WINDOW) ends it with status 0.
closed_status "$velorin_pid" "$wid" 3
[ "$status" = 0 ]
verdict "the close command ends it with status 0 within 3 s" "$status"
if [ -s "$artifacts/velorin.err" ]; then
  sed 's/^/# velorin stderr: /' "$artifacts/velorin.err"
fi
finish
