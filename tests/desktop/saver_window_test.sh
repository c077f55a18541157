#!/usr/bin/env bash
# The screen savers in windows a host gives them, on a private Xvfb with no
# window manager (a saver host needs none): a settings preview of 160x120
# that the saver must draw into and nowhere else, follow when it is resized
# and leave with status 1 when it is destroyed; a window it must never map
# or touch; SIGTERM, SIGINT and SIGHUP; bad command lines; no display; a
# window of the saver's own; the root window growing with the screen; the
# display going away. The pictures in the preview and on the root window
# are matched pixel for pixel against the memory backend's frames at the
# same size, and must not match frames drawn for a size 2 pixels larger.
#
#   tests/desktop/saver_window_test.sh VELORIN_SAVER PLENWICK_SAVER STAND_IN_HOST FRAME_MATCH
#
# STAND_IN_HOST is tests/desktop/stand_in_host.cpp built: it makes the
# windows, as a host does; FRAME_MATCH is tests/desktop/frame_match.cpp
# built. Prints one "ok - ..." or "not ok - ..." line per check and a plan
# line; exits 1 if any failed. Screenshots and logs are kept
# in $WINDOW_TEST_ARTIFACTS (created if needed), else in a temporary folder.

set -u

if [ $# -ne 4 ] || [ ! -x "$1" ] || [ ! -x "$2" ] || [ ! -x "$3" ] || [ ! -x "$4" ]; then
  echo "usage: $0 <velorin-saver> <plenwick-saver> <stand_in_host> <frame_match>" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"
# shellcheck source-path=SCRIPTDIR source=saver_fixtures.sh
source "$here/saver_fixtures.sh"

require_commands Xvfb xprop xwininfo xsetroot xrandr import convert compare env
env --default-signal=INT true 2>/dev/null || { echo "$0: env has no --default-signal" >&2; exit 2; }
make_artifacts saver-window
declare -A saver=([velorin]=$1 [plenwick]=$2)
stand_in=$3
matcher=$4

at_exit stop_host

start_bare_xvfb 640x480 || exit 1
export DISPLAY=$BARE_XVFB_DISPLAY
unset XSCREENSAVER_WINDOW
# The stand-in host first: it keeps the server from resetting (and the
# root's colour with it) when the last client leaves.
start_host || exit 1
# The desktop behind the dialog, and the dialog round the preview: two greys
# that no saver draws, so any pixel of them inside the preview is one the
# saver did not paint.
xsetroot -solid '#505050'
host make dialog root 400x300+50+50 808080 >/dev/null || exit 1

# --- The settings preview -----------------------------------------------------
# The preview window has no background of its own: whatever the saver does
# not paint keeps the dialog's grey.
for program in velorin plenwick; do
  kind=$(kind_of "$program")
  preview=$(host make "preview-$program" dialog 160x120+20+20 none) || exit 1
  preview_crop=160x120+70+70
  snap "$program-before"
  before=$shot
  props_before=$(xprop -id "$preview" 2>&1)
  launch "$program-preview" "${saver[$program]}" --window-id "$preview"
  run=$pid

  wait_painted "$preview_crop" 3
  verdict "$program: fills the 160x120 preview within 3 s" "$painted_seen"
  painted_at=$(now_us)
  snap "$program-preview"
  first=$shot
  has_picture "$first" "$preview_crop" "$kind"
  verdict "$program: the preview shows $kind on black" "$(lit "$first" "$preview_crop")"
  outside=$(changed_outside "$before" "$first" "$preview_crop")
  [ "$outside" = 0 ]
  verdict "$program: nothing outside the preview changes" "$outside pixels"
  frame_matches "$program" "$program-preview-match" "$preview_crop" "$run" "$painted_at"
  verdict "$program: the preview is the memory backend's frame at 160x120 ($answer), and no frame drawn 2 pixels larger" \
    "${answer:-no match}; drawn larger: ${control:-not tried}"
  sleep 0.5
  snap "$program-preview-later"
  moved=$(changed "$first" "$shot" "$preview_crop")
  [ "$moved" -gt 0 ] 2>/dev/null
  verdict "$program: the picture in the preview moves" "$moved pixels changed in 0.5 s"

  # The host resizes the preview (a settings dialog made larger).
  host resize "preview-$program" 240x180 >/dev/null || exit 1
  grown_crop=240x180+70+70
  wait_painted "$grown_crop" 3
  verdict "$program: follows a resize to 240x180 within 3 s" "$painted_seen"
  wait_lit_in "$program-grown" "80x180+230+70 160x60+70+190" 3
  verdict "$program: draws in the part the resize added" "nothing lit there within 3 s"
  outside=$(changed_outside "$before" "$shot" "$grown_crop")
  [ "$outside" = 0 ]
  verdict "$program: nothing outside the grown preview changes" "$outside pixels"

  props_after=$(xprop -id "$preview" 2>&1)
  [ "$props_after" = "$props_before" ]
  verdict "$program: sets no property on the preview" "$props_after"
  [ "$(geometry "$preview")" = "70 70 240 180" ]
  verdict "$program: leaves the preview where the host put it" "$(geometry "$preview")"

  # The host closes the dialog's preview: the saver has nothing to draw on.
  host destroy "preview-$program" >/dev/null || exit 1
  ended_status "$run" 2
  [ "$status" = 1 ]
  verdict "$program: ends with status 1 when the preview is destroyed" "$status"
  one_line "$artifacts/$program-preview.err" "the window $preview"
  verdict "$program: says so in one line" "$(cat "$artifacts/$program-preview.err")"
done

# --- A window the host has not mapped -------------------------------------------
for program in velorin plenwick; do
  hidden=$(host make "hidden-$program" root 160x120+400+300 000000 unmapped) || exit 1
  launch "$program-hidden" "${saver[$program]}" --window-id "$hidden"
  sleep 1
  state=$(map_state "$hidden")
  [ "$state" = IsUnMapped ] && kill -0 "$pid" 2>/dev/null
  verdict "$program: never maps the window it is given" "$state"
  end_run "$pid"
  host destroy "hidden-$program" >/dev/null
done

# --- Ending on a signal ---------------------------------------------------------
# SIGINT runs need env --default-signal: a script's background jobs start
# with SIGINT ignored.
for program in velorin plenwick; do
  for signal in TERM INT HUP; do
    target=$(host make "signal-$program-$signal" root 160x120+460+10 none) || exit 1
    launch "$program-$signal" env --default-signal=INT "${saver[$program]}" --window-id "$target"
    wait_painted 160x120+460+10 3 || true
    kill -"$signal" "$pid"
    sent=$(now_us)
    wait_gone "$pid" 2
    took=$(( ($(now_us) - sent) / 1000 ))
    ended_status "$pid" 1
    [ "$status" = 0 ] && [ "$took" -le 500 ] && [ ! -s "$artifacts/$program-$signal.err" ]
    verdict "$program: SIG$signal ends it with status 0 within 0.5 s" "status $status after $took ms, $(head -c 200 "$artifacts/$program-$signal.err")"
    host destroy "signal-$program-$signal" >/dev/null
  done
done

# --- Command lines and displays it cannot use ----------------------------------
# Each case: name, the expected status, what its one line of stderr names,
# then the environment and command line (run through env).
absent=$(absent_display)
while IFS='|' read -r name want mention command; do
  [ -n "$name" ] || continue
  # shellcheck disable=SC2086  # the command line is split on purpose
  launch "error-$name" env $command
  ended_status "$pid" 5
  errors=$(cat "$artifacts/error-$name.err")
  if [ "$want" = 2 ]; then
    # A bad command line: what was wrong, then the usage.
    [ "$status" = 2 ] && [[ $errors == *"$mention"* ]] && grep -q '^usage: ' <<<"$errors"
  else
    [ "$status" = "$want" ] && one_line "$artifacts/error-$name.err" "$mention"
  fi
  verdict "velorin: $name: status $want, stderr naming '$mention'" "status $status: $errors"
done <<EOF
unknown option|2|--bogus|${saver[velorin]} --bogus
window id missing|2|needs a window id|${saver[velorin]} --window-id
window id not a number|2|not a window id|${saver[velorin]} -window-id 0xzz
no such window|1|0x7fffff0 is not a window|${saver[velorin]} --window-id 0x7fffff0
XSCREENSAVER_WINDOW not an id|1|XSCREENSAVER_WINDOW|XSCREENSAVER_WINDOW=junk ${saver[velorin]} --root
XSCREENSAVER_WINDOW no window|1|0x7fffff0 is not a window|XSCREENSAVER_WINDOW=0x7fffff0 ${saver[velorin]} -root
no display|1|cannot open a display|DISPLAY=${absent:-:65123} ${saver[velorin]} --root
EOF

launch help "${saver[plenwick]}" --help
ended_status "$pid" 3
[ "$status" = 0 ] && grep -q '^usage: plenwick-saver ' "$artifacts/help.out" && [ ! -s "$artifacts/help.err" ]
verdict "plenwick: --help prints the usage and ends with 0" "status $status"

# --- A window of its own, to try it out ------------------------------------------
# _own_window_shown PROGRAM: own := the window whose class is PROGRAM-saver; 0 once it is viewable.
# shellcheck disable=SC2317  # called through wait_until
_own_window_shown() {
  own=$(xwininfo -root -tree 2>/dev/null | awk -v name="(\"$1-saver\" " 'index($0, name) { print $1; exit }')
  [ -n "$own" ] && [ "$(map_state "$own")" = IsViewable ]
}
declare -A caption=([velorin]=' Velorin 1.0' [plenwick]=Cazimel)
for program in velorin plenwick; do
  launch "$program-own" "${saver[$program]}"
  wait_until 3 _own_window_shown "$program"
  [ -n "$own" ] && [ "$(prop "$own" WM_NAME)" = "\"${caption[$program]}\"" ]
  verdict "$program: with no option, opens a window of its own named '${caption[$program]}'" "${own:-no window}"
  if [ -n "$own" ]; then
    read -r x y w h < <(geometry "$own")
    crop=${w}x$h+$x+$y
    sleep 1
    snap "$program-own"
    has_picture "$shot" "$crop" "$(kind_of "$program")"
    verdict "$program: draws its picture there" "$(lit "$shot" "$crop")"
  fi
  kill -TERM "$pid"
  ended_status "$pid" 1
  [ "$status" = 0 ]
  verdict "$program: its own window ends with status 0 on SIGTERM" "$status"
done

# --- The display goes away --------------------------------------------------------
stop_host
for program in velorin plenwick; do
  stop_bare_xvfb
  # A server that keeps the desktop's colour when its last client leaves.
  Xvfb() { exec Xvfb "$@" -noreset; }
  start_bare_xvfb 320x240 || exit 1
  unset -f Xvfb
  export DISPLAY=$BARE_XVFB_DISPLAY
  xsetroot -solid '#505050'
  launch "$program-lost" "${saver[$program]}" --root
  # First the screen grows under the saver (a monitor added): the root window
  # with it, and the saver must paint the new part.
  wait_painted 320x240+0+0 3
  frame_matches "$program" "$program-root-match" 320x240+0+0 "$pid" "$(now_us)"
  verdict "$program: --root shows the memory backend's frame at 320x240 ($answer), and no frame drawn 2 pixels larger" \
    "${answer:-no match}; drawn larger: ${control:-not tried}"
  xrandr --fb 480x360 >/dev/null 2>&1
  wait_painted 480x360+0+0 3
  verdict "$program: --root follows the screen growing to 480x360" "$painted_seen"
  stop_bare_xvfb
  ended_status "$pid" 3
  [ "$status" = 1 ]
  verdict "$program: ends with status 1 when the X server goes away" "$status"
  one_line "$artifacts/$program-lost.err" "lost the connection to the display"
  verdict "$program: says so in one line" "$(cat "$artifacts/$program-lost.err")"
done

finish
