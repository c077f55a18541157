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

for cmd in xdotool wmctrl xprop xwininfo import convert compare; do
  command -v "$cmd" >/dev/null || { echo "$0: $cmd is not installed" >&2; exit 2; }
done

if [ -n "${WINDOW_TEST_ARTIFACTS:-}" ]; then
  artifacts=$WINDOW_TEST_ARTIFACTS
  mkdir -p "$artifacts" || exit 2
else
  artifacts=$(mktemp -d "${TMPDIR:-/tmp}/velorin-window.XXXXXX") || exit 2
fi

checks=0
failures=0
ok() { checks=$((checks + 1)); echo "ok - $1"; }
not_ok() { checks=$((checks + 1)); failures=$((failures + 1)); echo "not ok - $1"; }
# verdict NAME VALUE_SEEN: ok when the command just before it succeeded; the
# value seen is shown with a failure so the log says what was wrong.
verdict() {
  local rc=$?
  if [ "$rc" -eq 0 ]; then ok "$1"; else not_ok "$1 (saw: $2)"; fi
}

# wait_gone PID SECONDS: 0 when the process ended within the time.
wait_gone() {
  local pid=$1 i
  for ((i = 0; i < $2 * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

velorin_pid=
# shellcheck disable=SC2317  # called from the EXIT trap
cleanup() {
  if [ -n "$velorin_pid" ] && kill -0 "$velorin_pid" 2>/dev/null; then
    kill "$velorin_pid" 2>/dev/null
    wait_gone "$velorin_pid" 2 || kill -KILL "$velorin_pid" 2>/dev/null
  fi
  stop_xsession
}

finish() {
  echo "1..$checks"
  echo "# screenshots and logs in $artifacts"
  [ "$failures" -eq 0 ] || { echo "# $failures of $checks checks failed"; exit 1; }
  exit 0
}

# prop WINDOW NAME: the property's value as xprop prints it after " = ".
prop() { xprop -id "$1" -notype "$2" 2>/dev/null | sed -n 's/^[^=]* = //p'; }

# ---------------------------------------------------------------------------
# Case 1: with no display reachable the program says so on one line and exits 1.
# DISPLAY names a number no server answers on; an empty runtime folder keeps a
# Wayland compositor of the surrounding desktop out of reach.
absent=
for n in 65123 64987 63011; do
  if ! timeout 3 xprop -display ":$n" -root >/dev/null 2>&1; then absent=:$n; break; fi
done
runtime=$(mktemp -d "${TMPDIR:-/tmp}/velorin-noruntime.XXXXXX")
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$absent" XDG_RUNTIME_DIR="$runtime" \
  "$velorin" >"$artifacts/no-display.out" 2>"$artifacts/no-display.err" &
pid=$!
if wait_gone "$pid" 5; then
  wait "$pid"
  status=$?
else
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=timeout
fi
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
read -r screen_w screen_h < <(xwininfo -root | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w, h }')

env -u SDL_VIDEODRIVER "$velorin" >"$artifacts/velorin.out" 2>"$artifacts/velorin.err" &
velorin_pid=$!

wid=$(timeout 10 xdotool search --sync --onlyvisible --classname velorin 2>/dev/null | head -n 1)
if [ -z "$wid" ]; then
  not_ok "a visible window of class velorin appears within 10 s"
  sed 's/^/# velorin: /' "$artifacts/velorin.err"
  finish
fi
ok "a visible window of class velorin appears"

# Client geometry: x y width height, absolute on the screen.
geometry() {
  xwininfo -id "$wid" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print x, y, w, h }'
}
# Maximizing happens after the window is mapped: give the window manager up to
# 3 s to get there before judging the size.
for ((i = 0; i < 30; i++)); do
  read -r win_x win_y win_w win_h < <(geometry)
  [ "$win_w" = "$screen_w" ] && [ $((win_y + win_h)) = "$screen_h" ] && break
  sleep 0.1
done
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
# lit IMAGE: "<pixels not black> <of those, pixels not grey>" in the client area.
lit() {
  convert "$1" -crop "$crop" +repage -depth 8 -format %c histogram:info:- | awk '
    { n = $1 + 0; hex = ""; for (i = 2; i <= NF; i++) if ($i ~ /^#/) hex = substr($i, 2, 6) }
    hex != "000000" { lit += n; if (substr(hex, 1, 2) != substr(hex, 3, 2) || substr(hex, 3, 2) != substr(hex, 5, 2)) tint += n }
    END { print lit + 0, tint + 0 }'
}
sleep 0.5
shot1=$artifacts/velorin-1.png
shot2=$artifacts/velorin-2.png
import -window root "$shot1"
sleep 0.5
import -window root "$shot2"
echo "# screenshot $shot1"
echo "# screenshot $shot2"
read -r lit1 tint1 < <(lit "$shot1")
read -r lit2 tint2 < <(lit "$shot2")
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
kill -0 "$velorin_pid" 2>/dev/null
verdict "keys a and Escape leave it running" "process gone"
timeout 5 xdotool mousemove --window "$wid" $((win_w / 3)) $((win_h / 3)) click 1
sleep 0.5
kill -0 "$velorin_pid" 2>/dev/null
verdict "a mouse click leaves it running" "process gone"
xwininfo -id "$wid" >/dev/null 2>&1
verdict "the window is still there after keys and click" "window gone"

# The window manager's close command (WM_DELETE_WINDOW) ends it with status 0.
if ! kill -0 "$velorin_pid" 2>/dev/null; then
  status="it had ended before the close command"
elif ! wmctrl -i -c "$wid"; then
  status="wmctrl could not close window $wid"
elif wait_gone "$velorin_pid" 3; then
  wait "$velorin_pid"
  status=$?
else
  status="still running after 3 s"
fi
[ "$status" = 0 ]
verdict "the close command ends it with status 0 within 3 s" "$status"
if [ -s "$artifacts/velorin.err" ]; then
  sed 's/^/# velorin stderr: /' "$artifacts/velorin.err"
fi
finish
