#!/usr/bin/env bash
# Real-window test of velorin and plenwick on native Wayland: sway's headless
# backend, the programs given only WAYLAND_DISPLAY (no DISPLAY, so they take
# their Wayland port), checked from outside through sway's window tree, grim
# screenshots and wtype's virtual keyboard; and weston's headless backend,
# which has no input seat and no xdg-decoration, where Velorin gets
# libdecor's own title bar.
#
#   tests/desktop/wayland_window_test.sh VELORIN PLENWICK FRAME_MATCH
#
# The frame matcher (built in tests/) matches grim's screenshots of Velorin
# pixel for pixel against the memory backend's frames, at scale 1, on an
# output of scale 2 (device pixels, 7.5 twips a pixel) and, where sway offers
# fractional scale (1.10, Debian 13), at 1.25, 1.5 and 1.75 (15/scale twips a
# pixel). On Debian 12, whose sway 1.7 offers none, those rows are TAP skips
# saying they need Debian 13's sway; anywhere else their lack is a failure.
# Prints one "ok - ..." or "not ok - ..." line per check and a closing plan
# line; exits 1 if any check failed. As root, the compositors and programs
# run as nobody (see wayland_session.sh), from copies of the executables.
# Screenshots and logs are kept in $WINDOW_TEST_ARTIFACTS (created if
# needed), else in a fresh temporary folder.

set -u

if [ $# -ne 3 ] || [ ! -x "$1" ] || [ ! -x "$2" ] || [ ! -x "$3" ]; then
  echo "usage: $0 <path-to-velorin> <path-to-plenwick> <path-to-frame_match>" >&2
  exit 2
fi
matcher=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"

require_commands sway swaymsg grim wtype jq weston setpriv convert compare Xwayland xwininfo xprop
make_artifacts wayland-window

start_wayland_session 1280x800 xwayland || { not_ok "sway's headless session starts"; finish; }
read -r screen_w screen_h < <(sway_msg -t get_outputs | jq -r '.[0].current_mode | "\(.width) \(.height)"')
echo "# sway on $WAYLAND_SESSION_DISPLAY, output ${screen_w}x${screen_h}, as $("${as_user[@]}" id -un)"
if ! velorin=$(session_copy "$1") || ! plenwick=$(session_copy "$2"); then
  not_ok "copies of the executables for the session's user"
  finish
fi

# identity_checks PROGRAM TITLE: the window sway lists for the run (node) has
# exactly that title, the program's name as app_id, and is a native Wayland
# (xdg_shell) window.
identity_checks() {
  local name app_id shell
  name=$(field .name)
  [ "$name" = "$2" ]
  verdict "$1: title is exactly \"$2\"" "\"$name\""
  app_id=$(field .app_id)
  [ "$app_id" = "$1" ]
  verdict "$1: app_id is $1" "$app_id"
  shell=$(field .shell)
  [ "$shell" = xdg_shell ]
  verdict "$1: a native Wayland window (xdg_shell)" "$shell"
}

# no_gl_checks PROGRAM: the run $pid has no OpenGL or EGL library mapped
# (it shows its pixels from shared memory).
no_gl_checks() {
  local mapped
  mapped=$(grep -oE '/[^ ]*lib(EGL|GL|GLX|GLESv2|gbm)[^ /]*\.so[^ ]*' "/proc/$pid/maps" 2>/dev/null | sort -u | tr '\n' ' ')
  [ -r "/proc/$pid/maps" ] && [ -z "$mapped" ]
  verdict "$1: no libEGL, libGL or libgbm mapped" "${mapped:-maps unreadable}"
}

# match_velorin TAG SHOT SCALE: the drawing area of node $node in SHOT (device
# pixels: sway's logical rectangle times SCALE) is the memory backend's
# frame of some tick at 15/SCALE twips a pixel and no frame (sway draws the
# title bar itself), and not one whose centre is moved by libdecor's title bar.
# matched := the tick that matched (empty: none).
match_velorin() {
  local tag=$1 shot=$2 scale=$3 w h x y twips tick nomatch rgb=$artifacts/$1.rgb
  # Device pixels rounded halfway away from zero (jq's round), as the
  # window rounds its buffer at a fractional scale; twips to the last digit.
  read -r w h x y < <(field "[.window_rect.width, .window_rect.height, .rect.x + .window_rect.x, .rect.y + .window_rect.y] | map(. * $scale | round) | @tsv")
  twips=$(awk -v s="$scale" 'BEGIN { printf "%.17g", 15 / s }')
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 "rgb:$rgb"
  tick=$("$matcher" velorin "$w" "$h" "$rgb" --twips "$twips")
  matched=
  [[ $tick =~ ^tick\ ([0-9]+)$ ]] && matched=${BASH_REMATCH[1]}
  [ -n "$matched" ]
  verdict "$tag: the ${w}x${h} screenshot is the memory backend's ${tick:-no tick} at $twips twips a pixel" "${tick:-no match}"
  nomatch=$("$matcher" velorin "$w" "$h" "$rgb" --frame 0,24,0,0 --twips "$twips")
  [ "$nomatch" = none ]
  verdict "$tag: and no tick drawn with a 24 px title bar counted in the outer size matches it" "tick $nomatch"
}

# ---------------------------------------------------------------------------
# Velorin: a titled window that asks to be maximized, grey dots that move,
# SIGTERM and the compositor's close request end it with status 0.
launch_wayland velorin "$velorin"
if wait_window 10 '.visible'; then
  ok "velorin: a window appears"
  identity_checks velorin " Velorin 1.0"

  # The drawing area on screen: the window's rectangle inside its container,
  # read once sway has laid out the new window and its title bar.
  # sway shows grey (#3F3F3F) where a window draws nothing, so mostly black
  # there means the drawing area has the size sway gave the window.
  sleep 0.5
  node=$(window_node "$pid")
  crop=$(field '"\(.window_rect.width)x\(.window_rect.height)+\(.rect.x + .window_rect.x)+\(.rect.y + .window_rect.y)"')
  shot1=$artifacts/velorin-a.png
  shot2=$artifacts/velorin-b.png
  wayland_screenshot "$shot1"
  sleep 0.5
  wayland_screenshot "$shot2"
  moving_picture velorin dots "$shot1" "$shot2" "$crop" 0.5
  match_velorin velorin-match "$shot2" 1
  no_gl_checks velorin

else
  not_ok "velorin: a window appears within 10 s"
fi
signalled_status "$pid" TERM 3
[ "$status" = 0 ]
verdict "velorin: SIGTERM ends it with status 0 within 3 s" "$status"
show_stderr velorin
end_run "$pid"

# A second run with libwayland's trace of its requests, which is the only
# place a maximize request shows: sway tiles windows and leaves it unanswered.
launch_wayland velorin-close "$velorin" WAYLAND_DEBUG=client
if wait_window 10 '.visible'; then
  wayland_requests "$artifacts/velorin-close.err" >"$artifacts/velorin-close.requests"
  trace_read velorin "$artifacts/velorin-close.requests"
  grep -E '^xdg_toplevel@[0-9]+\.(set_maximized|set_fullscreen|set_title|set_app_id)\(' \
    "$artifacts/velorin-close.requests" >"$artifacts/velorin-requests.txt"
  seen=$(tr '\n' ' ' <"$artifacts/velorin-requests.txt")
  grep -q '\.set_maximized()' "$artifacts/velorin-requests.txt"
  verdict "velorin: asks the compositor to maximize its window (xdg_toplevel.set_maximized)" "$seen"
  ! grep -q '\.set_fullscreen(' "$artifacts/velorin-requests.txt"
  verdict "velorin: does not ask for full screen" "$seen"
  # sway offers xdg-decoration: the window asks it for its frame, and
  # libdecor's plugin, which would draw one, is not loaded.
  asked=$(grep -cE '^zxdg_toplevel_decoration_v1@[0-9]+\.set_mode\(2\)' "$artifacts/velorin-close.requests")
  [ "$asked" -ge 1 ]
  verdict "velorin: asks sway to draw its frame (zxdg_toplevel_decoration_v1.set_mode server side)" "$asked requests"
  plugin=$(grep -oE '/[^ ]*libdecor/plugins[^ ]*\.so' "/proc/$pid/maps" 2>/dev/null | sort -u | tr '\n' ' ')
  [ -r "/proc/$pid/maps" ] && [ -z "$plugin" ]
  verdict "velorin: no libdecor plugin mapped where sway draws the frame" "${plugin:-maps unreadable}"

  # A new size from the compositor: the drawing area follows, in buffers of
  # the new size.
  sway_msg "[pid=$pid] floating enable, resize set 700 450" >/dev/null
  sleep 1
  node=$(window_node "$pid")
  want=$(field '"\(.window_rect.width)x\(.window_rect.height)"')
  wayland_requests "$artifacts/velorin-close.err" >"$artifacts/velorin-close.requests"
  made=$(grep -oE 'create_buffer\(new id wl_buffer@[0-9]+, 0, [0-9]+, [0-9]+' "$artifacts/velorin-close.requests" |
    tail -n 1 | awk -F', ' '{ print $3 "x" $4 }')
  [[ $want != 1276x* && $made = "$want" ]]
  verdict "velorin: resized by the compositor, it draws into buffers of the new size" "window $want, buffer ${made:-none}"
  if sway_msg "[pid=$pid] kill" >/dev/null; then
    ended_status "$pid" 3
  else
    status="swaymsg kill failed"
  fi
  [ "$status" = 0 ]
  verdict "velorin: the compositor's close request (swaymsg kill) ends it with status 0 within 3 s" "$status"
else
  not_ok "velorin: a window appears within 10 s, traced"
fi
end_run "$pid"
# The trace has every request of every frame; only the window's are kept,
# and the globals sway lists (for the fractional rows below).
grep -oE '\.global\([0-9]+, "[a-z0-9_]+"' "$artifacts/velorin-close.err" >"$artifacts/velorin-close.globals"
rm -f "$artifacts/velorin-close.err" "$artifacts/velorin-close.requests"

# ---------------------------------------------------------------------------
# Drawn when the compositor asks: each commit asks for a frame callback and
# none follows before sway's answer, so no more commits than sway shows
# frames (60 a second here); hidden in sway's scratchpad, none at all. The
# ticks go on meanwhile: shown again, the window has the whole picture of the
# tick its clock has reached (64 a second from the exec, less half a second
# for the start), not of the tick it was hidden at.
# commits_in SECONDS: the commits and frame requests of run $pid's trace in
# the next SECONDS, as "<commits> <frame requests>".
commits_in() {
  local log=$artifacts/velorin-paced.err c0 f0
  c0=$(grep -c '\.commit()' "$log"); f0=$(grep -c '\.frame(new id' "$log")
  sleep "$1"
  echo "$(($(grep -c '\.commit()' "$log") - c0)) $(($(grep -c '\.frame(new id' "$log") - f0))"
}
launched=$(now_us)
launch_wayland velorin-paced "$velorin" WAYLAND_DEBUG=client
if wait_window 10 '.visible'; then
  sleep 0.5
  read -r commits frames < <(commits_in 2)
  [ "$commits" -ge 60 ] && [ "$commits" -le 124 ] && [ "$frames" -ge "$((commits - 2))" ]
  verdict "velorin, shown: each commit asks for a frame, and no more than sway's 60 frames a second (2 s)" \
    "$commits commits, $frames frame requests"
  sway_msg "[pid=$pid] move scratchpad" >/dev/null
  sleep 0.3
  read -r commits frames < <(commits_in 2)
  [ "$commits" = 0 ]
  verdict "velorin, in sway's scratchpad: no commit in 2 s" "$commits commits"
  sway_msg "[pid=$pid] scratchpad show, border none" >/dev/null
  sleep 0.5
  node=$(window_node "$pid")
  wayland_screenshot "$artifacts/velorin-paced.png"
  reached=$((($(now_us) - launched) * 64 / 1000000))
  match_velorin velorin-paced "$artifacts/velorin-paced.png" 1
  [ -n "$matched" ] && [ "$matched" -ge $((reached - 32)) ] && [ "$matched" -le "$reached" ]
  verdict "velorin, shown again: the picture of the tick its clock reached, about $reached" "tick ${matched:-none}"
else
  not_ok "velorin, paced: a window appears within 10 s"
fi
end_run "$pid"
rm -f "$artifacts/velorin-paced.err"

# ---------------------------------------------------------------------------
# Which window system, as a Wayland session starts its programs: with both
# WAYLAND_DISPLAY and DISPLAY (its Xwayland) set, they take the compositor
# natively; with WAYLAND_DISPLAY unset, X11 through Xwayland. sway's tree
# says which (its "shell"). Each run is timed from outside: grim
# photographs the middle of the output every ~20 ms from just before the
# exec, and the time to the first picture (lit points on black: stars,
# discs, where sway's grey background was) is printed as the measurement it
# is (40-90 ms here natively and through Xwayland on sway 1.7; a loaded machine
# stretches it). The check catches a wait for an answer that never comes (a
# maximize sway does not grant held the X11 window 600 ms, a frame callback
# asked before the first commit would hold it for good): within 500 ms.
# first_picture_ms TAG: ms from the exec ($launched) to the end of the first
# of $artifacts/TAG-*.ppm that is nine tenths black with a few lit pixels;
# nothing if none is.
first_picture_ms() {
  local shot ended lit_count black
  while read -r shot ended; do
    read -r lit_count _ black _ < <(pixel_census "$shot")
    if [ "$lit_count" -ge 3 ] && [ "$black" -ge 72000 ]; then
      echo $(((ended - launched) / 1000))
      return
    fi
  done <"$artifacts/$1.times"
}
for row in "velorin both xdg_shell" "plenwick both xdg_shell" "velorin DISPLAY xwayland" "plenwick DISPLAY xwayland"; do
  read -r program given shell <<<"$row"
  [ "$given" = both ] && given="WAYLAND_DISPLAY and DISPLAY"
  copy=$velorin
  [ "$program" = plenwick ] && copy=$plenwick
  tag=$program-choice-$shell
  variables=(DISPLAY="$WAYLAND_SESSION_X_DISPLAY")
  [ "$given" = DISPLAY ] || variables+=(WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY")
  launched=$(now_us)
  launch "$tag" "${as_user[@]}" "${variables[@]}" "$copy"
  : >"$artifacts/$tag.times"
  for ((i = 0; i < 40; i++)); do
    "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" grim -t ppm -g "$((screen_w / 2 - 200)),$((screen_h / 2 - 100)) 400x200" - >"$artifacts/$tag-$i.ppm"
    echo "$artifacts/$tag-$i.ppm $(now_us)" >>"$artifacts/$tag.times"
  done
  if wait_window 10 '.visible'; then
    seen=$(field .shell)
    [ "$seen" = "$shell" ]
    verdict "$program with $given set: a $shell window" "$seen"
    first=$(first_picture_ms "$tag")
    echo "# $tag: first picture ${first:-not seen in 40 screenshots}${first:+ ms after the exec}"
    [ -n "$first" ] && [ "$first" -le 500 ]
    verdict "$program as a $shell window: its first picture within 500 ms of the exec, waiting for no answer" \
      "${first:-none in 40 screenshots} ms"
  else
    not_ok "$program with $given set: a window appears within 10 s"
  fi
  end_run "$pid"
  rm -f "$artifacts/$tag"-*.ppm
done

# ---------------------------------------------------------------------------
# Velorin through Xwayland (given only DISPLAY, as under a Wayland desktop's
# X server): sway's X11 window manager never grants it the maximized state
# and leaves the window's own request in its _NET_WM_STATE for a while, so
# the window must fill the screen itself and stay fixed there, not be fixed
# at its design size.
x11() { "${as_user[@]}" DISPLAY="$WAYLAND_SESSION_X_DISPLAY" "$@"; }
launch velorin-xwayland "${as_user[@]}" DISPLAY="$WAYLAND_SESSION_X_DISPLAY" "$velorin"
# x_geometry: "WIDTHxHEIGHT min MINWxMINH" of Velorin's X window, once fixed.
x_geometry() {
  local id
  id=$(x11 xwininfo -root -tree 2>/dev/null | awk '/" Velorin 1.0"/ { print $1; exit }')
  [ -n "$id" ] || return 1
  x11 xprop -id "$id" WM_NORMAL_HINTS | grep -q 'minimum size' || return 1
  echo "$(x11 xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }') min" \
       "$(x11 xprop -id "$id" WM_NORMAL_HINTS | awk '/minimum size/ { print $5 "x" $7 }')"
}
if wait_until 6 x_geometry >/dev/null; then
  sleep 0.5
  seen=$(x_geometry)
  [ "$seen" = "${screen_w}x${screen_h} min ${screen_w}x${screen_h}" ]
  verdict "velorin through Xwayland: fixed over the whole ${screen_w}x${screen_h} screen" "$seen"
else
  not_ok "velorin through Xwayland: its window is fixed within 6 s"
fi
end_run "$pid"

# ---------------------------------------------------------------------------
# Plenwick: full screen, coloured discs that move, SIGTERM ends it with 0.
launch_wayland plenwick "$plenwick"
if wait_window 10 '.visible'; then
  ok "plenwick: a window appears"
  wait_window 3 "[.fullscreen_mode, .rect.x, .rect.y, .rect.width, .rect.height] == [1, 0, 0, $screen_w, $screen_h]"
  covered=$?
  seen=$(field '"fullscreen_mode \(.fullscreen_mode), \(.rect.width)x\(.rect.height)+\(.rect.x)+\(.rect.y)"')
  [ "$covered" = 0 ]
  verdict "plenwick: full screen, the whole ${screen_w}x${screen_h} output" "$seen"
  identity_checks plenwick Cazimel

  sleep 0.5
  shot1=$artifacts/plenwick-a.png
  shot2=$artifacts/plenwick-b.png
  wayland_screenshot "$shot1"
  sleep 0.3
  wayland_screenshot "$shot2"
  # 50 discs of at most 6x6 px: at most 1800 lit pixels, a few dozen at
  # least; where the drawing area did not reach, sway would show grey.
  moving_picture plenwick discs "$shot1" "$shot2" "${screen_w}x${screen_h}+0+0" 0.3
  no_gl_checks plenwick
else
  not_ok "plenwick: a window appears within 10 s"
fi
signalled_status "$pid" TERM 3
[ "$status" = 0 ]
verdict "plenwick: SIGTERM ends it with status 0 within 3 s" "$status"
show_stderr plenwick
end_run "$pid"

# Any key ends it with status 0, each in a fresh run. wtype makes a virtual
# keyboard, which the seat gains only then: it waits 500 ms for the window to
# take it up before typing.
keys=("a:a" "Escape:-k Escape" "shift+F1:-M shift -k F1 -m shift")
for entry in "${keys[@]}"; do
  key=${entry%%:*}
  read -r -a typed <<<"${entry#*:}"
  launch_wayland "key-$key" "$plenwick"
  if ! wait_window 10 '.focused'; then
    not_ok "plenwick, key $key: a focused window appears within 10 s"
    end_run "$pid"
    continue
  fi
  "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" wtype -s 500 "${typed[@]}"
  ended_status "$pid" 2
  [ "$status" = 0 ]
  verdict "plenwick: key $key ends it with status 0 within 2 s" "$status"
  show_stderr "key-$key"
  end_run "$pid"
done

# A key already held when the window gets the focus (in wl_keyboard.enter's
# array) is no press, nor is its release; the next press ends it.
wtype_log=$artifacts/wtype-held.err
"${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" wtype -P a -s 3000 -p a -s 1500 -k b 2>"$wtype_log" &
wtype_pid=$!
started="$started $wtype_pid"
sleep 0.5
launch_wayland held "$plenwick"
if wait_window 3 '.focused'; then
  sleep 3
  alive "plenwick: a key held down when it got the focus, and its release, do not end it" "$pid"
  ended_status "$pid" 3
  [ "$status" = 0 ]
  verdict "plenwick: the next key pressed ends it with status 0" "$status"
else
  not_ok "plenwick, held key: a focused window appears within 3 s while the key is down"
fi
show_stderr held
end_run "$pid"
end_run "$wtype_pid"

# ---------------------------------------------------------------------------
# An output of scale 2: Velorin draws in device pixels (buffer scale 2, at
# 7.5 twips a pixel); one started at scale 1 follows when the scale changes.
output=$(sway_msg -t get_outputs | jq -r '.[0].name')
sway_msg "output $output scale 2" >/dev/null
launch_wayland velorin-scale2 "$velorin"
if wait_window 10 '.visible'; then
  sleep 0.7
  node=$(window_node "$pid")
  wayland_screenshot "$artifacts/velorin-scale2.png"
  read -r shot_w shot_h < <(identify -format '%w %h\n' "$artifacts/velorin-scale2.png")
  [ "$shot_w x $shot_h" = "$screen_w x $screen_h" ]
  verdict "scale 2: grim's screenshot has the output's device pixels, ${screen_w}x${screen_h}" "${shot_w}x${shot_h}"
  match_velorin velorin-scale2 "$artifacts/velorin-scale2.png" 2
else
  not_ok "velorin at scale 2: a window appears within 10 s"
fi
end_run "$pid"
# A change of scale under a running Velorin is a new drawing area: nothing
# it drew before stays. In three screenshots 1 s apart its moving dots are
# lit in all three on no pixel (a dot left at the old scale would be), and
# the star field is there (some 80 lit). The fractional rows need sway 1.10.
# stationary_after TAG SCALE: node := the window's; stationary := the pixels
# of its drawing area (device pixels at SCALE, 2 in from each edge, clear of
# sway's border) lit in three screenshots 1 s apart; lit := lit in the last.
stationary_after() {
  local tag=$1 scale=$2 crop i shots=()
  node=$(window_node "$pid")
  crop=$(field "[.window_rect.width, .window_rect.height, .rect.x + .window_rect.x, .rect.y + .window_rect.y] | map(. * $scale | round) | \"\\(.[0] - 4)x\\(.[1] - 4)+\\(.[2] + 2)+\\(.[3] + 2)\"")
  for i in 1 2 3; do
    [ "$i" = 1 ] || sleep 1
    wayland_screenshot "$artifacts/$tag-$i.png"
    shots+=("$artifacts/$tag-$i.png")
  done
  stationary=$(lit_throughout "$crop" "${shots[@]}")
  read -r lit _ < <(lit "${shots[2]}" "$crop")
}
fractional=no
grep -q '"wp_fractional_scale_manager_v1"' "$artifacts/velorin-close.globals" 2>/dev/null && fractional=yes
for change in "1 2" "2 1" "1 1.5" "1.5 2" "2 1.5"; do
  read -r from to <<<"$change"
  tag=velorin-rescale-$from-$to
  if [[ "$from$to" == *.* && $fractional = no ]]; then
    not_applicable "velorin, scale $from to $to: nothing drawn at $from stays" \
      "needs Debian 13's sway (1.10, wp_fractional_scale_v1); Debian 12's $(sway --version 2>/dev/null | head -n 1) offers no fractional scale"
    continue
  fi
  sway_msg "output $output scale $from" >/dev/null
  launch_wayland "$tag" "$velorin" WAYLAND_DEBUG=client
  if ! wait_window 10 '.visible'; then
    not_ok "velorin, scale $from to $to: a window appears within 10 s"
    end_run "$pid"
    continue
  fi
  sleep 0.5
  sway_msg "output $output scale $to" >/dev/null
  sleep 1
  stationary_after "$tag" "$to"
  [ "$stationary" = 0 ] && [ "$lit" -ge 20 ]
  verdict "velorin, scale $from to $to: no dot stays behind (lit on the same pixel in 3 screenshots 1 s apart), a star field drawn" \
    "$stationary stay, $lit lit"
  if [ "$change" = "1 2" ]; then
    wayland_requests "$artifacts/$tag.err" >"$artifacts/$tag.requests"
    trace_read "velorin, scale change" "$artifacts/$tag.requests"
    count=$(grep -c '\.set_buffer_scale(2)' "$artifacts/$tag.requests")
    [ "$count" -ge 1 ]
    verdict "velorin: on its output's change to scale 2 it sets buffer scale 2" "$count requests"
    want=$(field '"\(.window_rect.width * 2)x\(.window_rect.height * 2)"')
    made=$(grep -oE 'create_buffer\(new id wl_buffer@[0-9]+, 0, [0-9]+, [0-9]+' "$artifacts/$tag.requests" |
      tail -n 1 | awk -F', ' '{ print $3 "x" $4 }')
    [ "$made" = "$want" ]
    verdict "velorin: and draws into buffers of twice its size in surface units, $want" "${made:-none}"
  fi
  end_run "$pid"
  rm -f "$artifacts/$tag.err" "$artifacts/$tag.requests"
done
sway_msg "output $output scale 1" >/dev/null

# ---------------------------------------------------------------------------
# Fractional scales, where sway offers wp_fractional_scale_v1 (1.10): Velorin
# draws in device pixels, its surface size times the scale rounded halfway
# away from zero, shown through a viewport at the surface size (buffer scale
# 1), at 15/scale twips a pixel. sway places a surface at its logical
# position times the scale and rounds there too, so under its title bar (25
# units: 37.5 device pixels at 1.5) it would show a buffer of 1040 rows in
# 1039; the picture is matched with the window's border off, where its
# surface starts at a whole device pixel. grim renders an output at its
# logical size times the scale, resampling the capture where that is not
# whole (1280x800 at 1.5 is 853.33 x 533.33 units), so each scale gets a mode
# that divides: 1280x800 at 1.25, 1920x1080 at 1.5, 1792x1008 at 1.75.
fractional_offered() {
  grep -q '"wp_fractional_scale_manager_v1"' "$artifacts/velorin-close.globals" 2>/dev/null
}
debian_release=$(. /etc/os-release 2>/dev/null && echo "${ID:-}-${VERSION_ID:-}")
for entry in "1.25 1280x800" "1.5 1920x1080" "1.75 1792x1008"; do
  read -r scale mode <<<"$entry"
  tag=velorin-scale$scale
  if ! fractional_offered; then
    if [ "$debian_release" = debian-12 ]; then
      not_applicable "velorin at scale $scale: device pixels are the memory backend's frame at $(awk -v s="$scale" 'BEGIN { printf "%g", 15 / s }') twips a pixel" \
        "needs Debian 13's sway (1.10, wp_fractional_scale_v1); Debian 12's $(sway --version 2>/dev/null | head -n 1) offers no fractional scale"
    else
      not_ok "velorin at scale $scale: sway offers fractional scale (wp_fractional_scale_manager_v1)"
    fi
    continue
  fi
  sway_msg "output $output resolution $mode scale $scale" >/dev/null
  launch_wayland "$tag" "$velorin" WAYLAND_DEBUG=client
  if wait_window 10 '.visible'; then
    sway_msg "[pid=$pid] border none" >/dev/null
    sleep 1
    node=$(window_node "$pid")
    wayland_screenshot "$artifacts/$tag.png"
    wayland_requests "$artifacts/$tag.err" >"$artifacts/$tag.requests"
    trace_read "velorin at scale $scale" "$artifacts/$tag.requests"
    want=$(field "[.window_rect.width, .window_rect.height] | map(. * $scale | round) | \"\\(.[0])x\\(.[1])\"")
    made=$(grep -oE 'create_buffer\(new id wl_buffer@[0-9]+, 0, [0-9]+, [0-9]+' "$artifacts/$tag.requests" |
      tail -n 1 | awk -F', ' '{ print $3 "x" $4 }')
    view=$(field '"\(.window_rect.width), \(.window_rect.height)"')
    shown=$(grep -oE '^wp_viewport@[0-9]+\.set_destination\([-0-9]+, [-0-9]+\)' "$artifacts/$tag.requests" | tail -n 1 |
      sed -E 's/.*\((.*)\)/\1/')
    buffer_scale=$(grep -oE '\.set_buffer_scale\([0-9]+\)' "$artifacts/$tag.requests" | tail -n 1)
    [ "$made" = "$want" ] && [ "$shown" = "$view" ] && [ "${buffer_scale:-.set_buffer_scale(1)}" = ".set_buffer_scale(1)" ]
    verdict "velorin at scale $scale: buffers of $want device pixels shown through a viewport at $view (buffer scale 1)" \
      "buffer ${made:-none}, viewport ${shown:-none}, last ${buffer_scale:-no buffer scale}"
    match_velorin "$tag" "$artifacts/$tag.png" "$scale"
  else
    not_ok "velorin at scale $scale: a window appears within 10 s"
  fi
  end_run "$pid"
  rm -f "$artifacts/$tag.err" "$artifacts/$tag.requests"
done
sway_msg "output $output resolution ${screen_w}x${screen_h} scale 1" >/dev/null

# ---------------------------------------------------------------------------
# weston's headless backend: no input seat, no xdg-decoration. Both programs
# run there, Velorin in libdecor's own frame (its title bar a subsurface),
# and SIGTERM ends each with status 0.
if start_seatless_compositor; then
  for program in velorin plenwick; do
    copy=$velorin
    [ "$program" = plenwick ] && copy=$plenwick
    launch "$program-weston" "${as_user[@]}" WAYLAND_DISPLAY="$WESTON_DISPLAY" WAYLAND_DEBUG=client "$copy"
    sleep 2
    alive "$program: runs under weston's headless compositor, which has no seat" "$pid"
    wayland_requests "$artifacts/$program-weston.err" >"$artifacts/$program-weston.requests"
    trace_read "$program under weston" "$artifacts/$program-weston.requests"
    subsurfaces=$(grep -c '\.get_subsurface(' "$artifacts/$program-weston.requests")
    attached=$(grep -c '^wl_surface@[0-9]*\.attach(wl_buffer' "$artifacts/$program-weston.requests")
    [ "$attached" -ge 2 ]
    verdict "$program: and shows its picture there (buffers attached)" "$attached attaches"
    if [ "$program" = velorin ]; then
      [ "$subsurfaces" -ge 1 ]
      verdict "velorin: in libdecor's own frame (subsurfaces of its title bar)" "$subsurfaces subsurfaces"
    else
      [ "$subsurfaces" = 0 ]
      verdict "plenwick: borderless there too (no frame subsurfaces)" "$subsurfaces subsurfaces"
    fi
    signalled_status "$pid" TERM 3
    [ "$status" = 0 ]
    verdict "$program: SIGTERM ends it under weston with status 0 within 3 s" "$status"
    grep -v '^\[' "$artifacts/$program-weston.err" | sed "s/^/# $program-weston stderr: /" | head -n 5
    end_run "$pid"
    rm -f "$artifacts/$program-weston.err" "$artifacts/$program-weston.requests"
  done
else
  not_ok "weston's headless compositor starts"
fi
pid=
finish
