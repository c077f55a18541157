#!/usr/bin/env bash
# How the X11 port shows its pixels on servers of other kinds, and a window
# manager that never shows the window, each on a private Xvfb:
# - a server without MIT-SHM (as a remote display is): Velorin's window is the
#   memory backend's frame pixel for pixel, and Plenwick draws its discs;
# - a 16-bit screen: Velorin's window is the memory backend's frame in the
#   bits such a screen keeps (5, 6 and 5 of red, green and blue);
# - a stand-in window manager that takes map requests and never grants them:
#   both programs keep running unseen, end on SIGTERM with 0 within 0.5 s,
#   and draw once the window is mapped after all.
#
#   tests/desktop/x11_present_test.sh VELORIN PLENWICK FRAME_MATCH MAP_HOLDER

set -u

if [ $# -ne 4 ] || [ ! -x "$1" ] || [ ! -x "$2" ] || [ ! -x "$3" ] || [ ! -x "$4" ]; then
  echo "usage: $0 <velorin> <plenwick> <frame_match> <map_holder>" >&2
  exit 2
fi
velorin=$1
plenwick=$2
matcher=$3
map_holder=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"

require_commands Xvfb xdpyinfo xdotool xwininfo import convert
make_artifacts x11-present

# _velorin_window: wid := velorin's window, mapped or not.
# shellcheck disable=SC2317  # called through wait_until
_velorin_window() { wid=$(xdotool search --classname velorin 2>/dev/null | head -n 1); [ -n "$wid" ]; }

# matches TAG [--bits 565]: a screenshot of velorin's client area (no window
# manager: no frame, 15 twips a pixel) is one of the memory backend's
# frames; none of a window drawn 16 pixels wider is (the stars' centre moves).
matches() {
  local tag=$1 x y w h tick="" other="" try rgb=$artifacts/$1.rgb
  shift
  read -r x y w h < <(geometry "$wid")
  for ((try = 0; try < 4; try++)); do
    import -window root "$artifacts/$tag.png"
    convert "$artifacts/$tag.png" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 "rgb:$rgb"
    tick=$("$matcher" velorin "$w" "$h" "$rgb" "$@") && break
  done
  [[ $tick =~ ^tick\ [0-9]+$ ]]
  verdict "$tag: the ${w}x${h} window is the memory backend's ${tick:-no tick}" "${tick:-no match}"
  other=$("$matcher" velorin "$w" "$h" "$rgb" --drawn-at "$((w + 16))x$h" "$@")
  [ "$other" = none ]
  verdict "$tag: and no frame of a window 16 pixels wider matches it" "$other"
}

# --- A server without MIT-SHM ------------------------------------------------
XVFB_ARGS="-extension MIT-SHM" start_bare_xvfb 1024x768 || { not_ok "an Xvfb without MIT-SHM starts"; finish; }
export DISPLAY=$BARE_XVFB_DISPLAY
if xdpyinfo | grep -q MIT-SHM; then not_ok "the Xvfb offers no MIT-SHM"; else ok "the Xvfb offers no MIT-SHM"; fi
launch velorin-noshm "$velorin"
# With no window manager velorin opens over the work area at once; the sleep
# lets a few frames go out before they are matched.
wait_until 10 _velorin_window
sleep 3
matches no-shm
end_run "$pid"
launch plenwick-noshm "$plenwick"
sleep 1.5
snap plenwick-noshm
has_picture "$shot" 1024x768+0+0 discs
verdict "no-shm: plenwick draws coloured discs over the screen" "$(lit "$shot")"
end_run "$pid"
stop_bare_xvfb

# --- A 16-bit screen ------------------------------------------------------------
XVFB_DEPTH=16 start_bare_xvfb 1024x768 || { not_ok "a 16-bit Xvfb starts"; finish; }
export DISPLAY=$BARE_XVFB_DISPLAY
depth=$(xdpyinfo | awk '/depth of root window/ { print $5 }')
[ "$depth" = 16 ]
verdict "the Xvfb's root window is 16 bits deep" "$depth"
launch velorin-16bit "$velorin"
wait_until 10 _velorin_window
sleep 3
matches 16-bit --bits 565
end_run "$pid"
stop_bare_xvfb

# --- A window manager that never maps the window -------------------------------
start_bare_xvfb 1024x768 || { not_ok "an Xvfb for the map holder starts"; finish; }
export DISPLAY=$BARE_XVFB_DISPLAY
for program in velorin plenwick; do
  coproc holder { exec "$map_holder"; }
  holder_pid=$holder_PID
  read -r -t 5 answer <&"${holder[0]}"
  [ "$answer" = ready ] || { not_ok "$program: the map holder starts"; continue; }
  if [ "$program" = velorin ]; then prog=$velorin; else prog=$plenwick; fi
  launch "$program-held" "$prog"
  sleep 2
  w=$(xdotool search --classname "$program" 2>/dev/null | head -n 1)
  state=$(map_state "$w")
  if [ "$program" = velorin ]; then
    [ -n "$w" ] && [ "$state" = IsUnMapped ]
    verdict "$program: its window exists and is never mapped" "window ${w:-none}, ${state:-no state}"
  else
    # A window manager that says nothing of a full-screen state (twm, and
    # this one): plenwick's window goes round it, override-redirect.
    redirect=$(xwininfo -id "$w" 2>/dev/null | awk '/Override Redirect State:/ { print $4 }')
    [ -n "$w" ] && [ "$state" = IsViewable ] && [ "$redirect" = yes ]
    verdict "$program: its window is shown all the same, override-redirect" \
      "window ${w:-none}, ${state:-no state}, override-redirect ${redirect:-unknown}"
  fi
  alive "$program: keeps running while its window is not shown" "$pid"
  if [ "$program" = velorin ]; then
    # Mapped at last, it draws.
    echo grant >&"${holder[1]}"
    read -r -t 5 answer <&"${holder[0]}"
    wait_map_state "$w" IsViewable 3
    verdict "$program: mapped once the window manager grants it" "map state ${map:-none}"
    sleep 3
    snap "$program-granted"
    has_picture "$shot" "$(crop_of "$w")" dots
    verdict "$program: draws once it is shown" "$(lit "$shot" "$(crop_of "$w")")"
  fi
  t0=$(now_us)
  signalled_status "$pid" TERM 1
  ms=$((($(now_us) - t0) / 1000))
  [ "$status" = 0 ] && [ "$ms" -le 500 ]
  verdict "$program: SIGTERM ends it with status 0 within 0.5 s" "status $status after $ms ms"
  exec {holder[1]}>&-
  end_runs "$holder_pid"
done
stop_bare_xvfb

for err in "$artifacts"/*.err; do show_stderr "$(basename "$err" .err)"; done
finish
