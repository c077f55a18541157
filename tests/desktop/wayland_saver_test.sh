#!/usr/bin/env bash
# The screen savers on native Wayland: sway's headless backend with two
# outputs of different sizes (swaymsg create_output), the savers given only
# WAYLAND_DISPLAY, checked from outside with grim per output, wtype's virtual
# keyboard, a virtual pointer (the POINTER client: moves and a button),
# signals and swayidle; each output at a fractional scale of its own, where
# sway offers fractional scale (1.10, Debian 13; on Debian 12 those rows are
# TAP skips saying so); then weston's headless backend, which offers no layer
# shell, for the one-line refusal.
#
#   tests/desktop/wayland_saver_test.sh VELORIN_SAVER PLENWICK_SAVER FRAME_MATCH POINTER
#
# Prints one "ok - ..." or "not ok - ..." line per check and a closing plan
# line; exits 1 if any check failed. As root, the compositors and savers run
# as nobody (see wayland_session.sh). Screenshots and logs are kept in
# $WINDOW_TEST_ARTIFACTS (created if needed), else in a fresh temporary folder.

set -u

if [ $# -ne 4 ] || [ ! -x "$1" ] || [ ! -x "$2" ] || [ ! -x "$3" ] || [ ! -x "$4" ]; then
  echo "usage: $0 <path-to-velorin-saver> <path-to-plenwick-saver> <path-to-frame_match> <path-to-virtual_pointer>" >&2
  exit 2
fi
matcher=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"

require_commands sway swaymsg grim wtype jq weston setpriv convert swayidle Xvfb xwininfo import
make_artifacts wayland-saver

start_wayland_session 1280x800 || { not_ok "sway's headless session starts"; finish; }
if ! velorin=$(session_copy "$1") || ! plenwick=$(session_copy "$2") || ! pointer=$(session_copy "$4"); then
  not_ok "copies of the executables for the session's user"
  finish
fi
# A second output, smaller, so that each output's picture is its own.
sway_msg create_output >/dev/null
sway_msg "output HEADLESS-2 resolution 1024x768" >/dev/null
outputs=$(sway_msg -t get_outputs | jq -r '[.[] | "\(.name) \(.current_mode.width)x\(.current_mode.height)"] | join(", ")')
echo "# sway on $WAYLAND_SESSION_DISPLAY, outputs $outputs"

# output_shot NAME OUTPUT: grim's screenshot of one output into $artifacts/NAME.png.
output_shot() {
  "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" grim -o "$2" - >"$artifacts/$1.png"
}
# _covered OUTPUT MIN: the output's screenshot has at least MIN lit pixels.
_covered() {
  output_shot "wait-$1" "$1"
  read -r lit_now _ < <(lit "$artifacts/wait-$1.png")
  [ "$lit_now" -ge "$2" ]
}
# launch_saver LOG PROGRAM [ARGS...]: the saver as the session's user with only WAYLAND_DISPLAY.
launch_saver() {
  local log=$1 program=$2
  shift 2
  launch "$log" "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" "$program" "$@"
}

# ---------------------------------------------------------------------------
# Velorin's saver: every output shows its own star field, the memory
# backend's frame at that output's size, with no frame round it.
launch_saver velorin "$velorin"
if wait_until 10 _covered HEADLESS-1 20 && wait_until 5 _covered HEADLESS-2 20; then
  ok "velorin-saver: both outputs show dots"
  for entry in "HEADLESS-1 1280 800" "HEADLESS-2 1024 768"; do
    read -r output w h <<<"$entry"
    output_shot "velorin-$output" "$output"
    convert "$artifacts/velorin-$output.png" -depth 8 "rgb:$artifacts/velorin-$output.rgb"
    tick=$("$matcher" velorin "$w" "$h" "$artifacts/velorin-$output.rgb")
    [[ $tick =~ ^tick\ [0-9]+$ ]]
    verdict "velorin-saver: $output (${w}x${h}) shows the memory backend's ${tick:-no tick} of a ${w}x${h} star field" "${tick:-no match}"
  done
  mapped=$(grep -oE '/[^ ]*lib(EGL|GL|GLX|GLESv2|gbm)[^ /]*\.so[^ ]*' "/proc/$pid/maps" 2>/dev/null | sort -u | tr '\n' ' ')
  [ -r "/proc/$pid/maps" ] && [ -z "$mapped" ]
  verdict "velorin-saver: no libEGL, libGL or libgbm mapped" "${mapped:-maps unreadable}"

  # An output plugged in while it runs is covered too; one unplugged (its
  # wl_output goes) loses its surface and the saver goes on.
  sway_msg create_output >/dev/null
  new_output=$(sway_msg -t get_outputs | jq -r '[.[] | .name] | sort | last')
  wait_until 5 _covered "$new_output" 20
  verdict "velorin-saver: an output created while it runs ($new_output) is covered within 5 s" "$lit_now pixels lit"
  sway_msg "output $new_output disable" >/dev/null
  sleep 0.5
  alive "velorin-saver: it goes on when that output is disabled" "$pid"
  sway_msg "output $new_output enable" >/dev/null
  wait_until 5 _covered "$new_output" 20
  verdict "velorin-saver: and covers it again when it is enabled" "$lit_now pixels lit"
  show_stderr velorin
else
  not_ok "velorin-saver: both outputs show dots within 10 s"
fi

# A key (wtype's virtual keyboard; the saver has the keyboard exclusively).
"${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" wtype -s 500 a
ended_status "$pid" 2
[ "$status" = 0 ]
verdict "velorin-saver: a key ends it with status 0 within 2 s" "$status"
end_run "$pid"


# ---------------------------------------------------------------------------
# The pointer (a virtual pointer device, made anew by each run of the
# client): a button or the wheel ends the saver, and so does a move of more than 4 px from
# where the pointer came in, but not a smaller one. Before the saver starts,
# the pointer is put at 100,100 (pushed into the layout's top left corner,
# then moved), well inside the first output; with the saver up, the device's
# first move brings it in, and the moves that count come after.
pointer_fifo=$artifacts/pointer.in
mkfifo "$pointer_fifo"
# _holding: 0 once the pointer client has made its moves and holds the device.
_holding() { grep -qx holding "$artifacts/pointer-$case_name.out"; }
while IFS='|' read -r -u 4 case_name steps ends; do
  [ -n "$case_name" ] || continue
  "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" "$pointer" move -5000 -5000 move 100 100 \
    >/dev/null 2>"$artifacts/pointer-place.err"
  verdict "velorin-saver, pointer ($case_name): the client puts the pointer in place" \
    "$(head -n 3 "$artifacts/pointer-place.err")"
  launch_saver "pointer-saver-$case_name" "$velorin"
  if ! wait_until 10 _covered HEADLESS-1 20; then
    not_ok "velorin-saver, pointer ($case_name): the output shows dots within 10 s"
    end_run "$pid"
    continue
  fi
  saver=$pid
  # The client's stdin: held open here (read and write, so opening does not
  # wait for the other end) until the test tells it to go on.
  exec {to_pointer}<>"$pointer_fifo"
  # shellcheck disable=SC2086  # the steps are words on purpose
  launch "pointer-$case_name" "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" "$pointer" \
    wait 500 move 1 0 wait 300 $steps <&"$to_pointer"
  client=$pid
  if [ "$ends" = yes ]; then
    ended_status "$saver" 3
    [ "$status" = 0 ]
    verdict "velorin-saver: $case_name ends it with status 0 within 3 s" "$status"
  else
    wait_until 10 _holding
    sleep 1
    alive "velorin-saver: $case_name leave it running" "$saver"
    # The same device moved 8 px more: the moves above did reach the saver.
    running=no
    kill -0 "$saver" 2>/dev/null && running=yes
    echo go >&"$to_pointer"
    ended_status "$saver" 3
    [ "$running" = yes ] && [ "$status" = 0 ]
    verdict "velorin-saver: after $case_name, a move of 8 px more ends it with status 0" \
      "running before that move: $running; status $status"
  fi
  ended_status "$client" 5
  [ "$status" = 0 ]
  verdict "velorin-saver, pointer ($case_name): the client made its moves" \
    "status $status: $(head -n 3 "$artifacts/pointer-$case_name.err")"
  exec {to_pointer}>&-
  show_stderr "pointer-saver-$case_name"
  end_runs "$saver" "$client"
done 4<<'EOF_POINTER'
moves of 2 px back and forth|move 2 0 wait 300 move -2 0 wait 300 move 2 2 wait 300 move -2 -2 wait 300 hold move 8 0|no
a move of 5 px|move 5 0|yes
a move of 3 px across and 4 down (5 px)|move 3 4|yes
a button|button|yes
a wheel turn|wheel|yes
EOF_POINTER

# ---------------------------------------------------------------------------
# Plenwick's saver: coloured discs on both outputs, different on each.
launch_saver plenwick "$plenwick" --wayland
if wait_until 10 _covered HEADLESS-1 20 && wait_until 5 _covered HEADLESS-2 20; then
  output_shot plenwick-1 HEADLESS-1
  output_shot plenwick-2 HEADLESS-2
  read -r lit1 tint1 < <(lit "$artifacts/plenwick-1.png")
  read -r lit2 tint2 < <(lit "$artifacts/plenwick-2.png")
  [[ $tint1 -ge 10 && $tint2 -ge 10 ]]
  verdict "plenwick-saver --wayland: coloured discs on both outputs" "$lit1/$tint1 and $lit2/$tint2 pixels lit/tinted"
  differ=$(changed "$artifacts/plenwick-1.png" "$artifacts/plenwick-2.png" 1024x768+0+0)
  [[ $differ =~ ^[0-9]+$ && $differ -ge 10 ]]
  verdict "plenwick-saver: each output has discs of its own" "$differ pixels differ"
else
  not_ok "plenwick-saver: both outputs show discs within 10 s"
fi
show_stderr plenwick
end_run "$pid"

# ---------------------------------------------------------------------------
# SIGTERM, SIGINT and SIGHUP each end a run with status 0 within 0.5 s.
for signal in TERM INT HUP; do
  launch_saver "signal-$signal" "$velorin"
  if wait_until 10 _covered HEADLESS-1 20; then
    before=$(now_us)
    kill -"$signal" "$pid"
    wait_gone_until "$pid" $((before + 500000))
    took=$((($(now_us) - before) / 1000))
    ended_status "$pid" 1
    [[ $status = 0 && $took -le 500 ]]
    verdict "velorin-saver: SIG$signal ends it with status 0 within 0.5 s" "status $status after $took ms"
  else
    not_ok "velorin-saver, SIG$signal: the output shows dots within 10 s"
  fi
  end_run "$pid"
done

# ---------------------------------------------------------------------------
# Started by an idle daemon, as the README tells: swayidle starts the saver
# once the seat has been idle for 1 s; a key ends the saver with status 0,
# and swayidle goes on.
# swayidle detaches what it starts; the shell it runs writes the saver's
# PID down before it becomes the saver.
saver_pid_file=$WAYLAND_SESSION_DIR/home/saver.pid
launch swayidle "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" \
  swayidle timeout 1 "echo \$\$ >$saver_pid_file; exec $velorin"
idle_pid=$pid
_saver_started() { saver_pid=$(cat "$saver_pid_file" 2>/dev/null); [ -n "$saver_pid" ]; }
if wait_until 6 _saver_started && wait_until 5 _covered HEADLESS-1 20; then
  ok "swayidle timeout 1 '$(basename "$velorin")': the saver covers the output after 1 s idle"
  "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" wtype -s 300 a
  wait_gone "$saver_pid" 2
  verdict "swayidle's saver: a key ends it within 2 s" "still running"
  alive "swayidle goes on" "$idle_pid"
else
  not_ok "swayidle starts the saver, which covers the output, within 10 s"
fi
show_stderr swayidle
end_run "$idle_pid"

# ---------------------------------------------------------------------------
# Both display variables set, as a Wayland session gives them (DISPLAY names
# a bare Xvfb here): with no option the saver covers the compositor's
# outputs and opens no X window; --root names an X window, which stays X11.
if start_bare_xvfb 320x240; then
  x_children() { DISPLAY=$BARE_XVFB_DISPLAY xwininfo -root -children 2>/dev/null | awk '/children/ { print $1 }'; }
  launch both-variables "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" DISPLAY="$BARE_XVFB_DISPLAY" "$velorin"
  wait_until 10 _covered HEADLESS-1 20
  read -r lit_now _ < <(lit "$artifacts/wait-HEADLESS-1.png")
  children=$(x_children)
  [ "$lit_now" -ge 20 ] && [ "${children:-x}" = 0 ]
  verdict "velorin-saver with WAYLAND_DISPLAY and DISPLAY set: covers the compositor's output, no X window" \
    "$lit_now lit on HEADLESS-1, ${children:-unknown} X windows"
  end_run "$pid"
  launch both-variables-root "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" DISPLAY="$BARE_XVFB_DISPLAY" "$velorin" --root
  sleep 1
  snap both-variables-root "$BARE_XVFB_DISPLAY"
  read -r lit_now _ < <(lit "$shot")
  [ "$lit_now" -ge 5 ]
  verdict "velorin-saver --root with both set: draws on the X server's root window" "$lit_now lit"
  end_run "$pid"
  stop_bare_xvfb
else
  not_ok "a bare Xvfb for the display variables' rows starts"
fi

# A change of the output's scale under the running saver is a new drawing
# area: in three screenshots 1 s apart no pixel is lit in all three (a dot
# left at the old scale would be), and its star field is there.
sway_msg "output HEADLESS-1 scale 1" >/dev/null
launch_saver rescale "$velorin"
if wait_until 10 _covered HEADLESS-1 20; then
  sleep 0.5
  sway_msg "output HEADLESS-1 scale 2" >/dev/null
  sleep 1
  shots=()
  for i in 1 2 3; do
    [ "$i" = 1 ] || sleep 1
    output_shot "rescale-$i" HEADLESS-1
    shots+=("$artifacts/rescale-$i.png")
  done
  read -r shot_w shot_h < <(identify -format '%w %h\n' "${shots[0]}")
  stationary=$(lit_throughout "${shot_w}x${shot_h}+0+0" "${shots[@]}")
  read -r lit_now _ < <(lit "${shots[2]}")
  [ "$stationary" = 0 ] && [ "$lit_now" -ge 20 ]
  verdict "velorin-saver, scale 1 to 2: no dot stays behind, a star field drawn" "$stationary stay, $lit_now lit"
else
  not_ok "velorin-saver, scale change: the output shows its picture within 10 s"
fi
end_run "$pid"
sway_msg "output HEADLESS-1 scale 1" >/dev/null

# ---------------------------------------------------------------------------
# Each output at a fractional scale of its own: both savers draw every
# output's surface in that output's device pixels, shown through a viewport
# at its size in surface units, and Velorin's picture on each is the memory
# backend's frame at 15/scale twips a pixel. The modes divide by their
# scales, so grim (given the output's own scale) copies device pixels
# without resampling.
scaled=("HEADLESS-1 1920x1080 1.5" "HEADLESS-2 1792x1008 1.75" "$new_output 1280x800 1.25")
for entry in "${scaled[@]}"; do
  read -r output mode scale <<<"$entry"
  sway_msg "output $output resolution $mode scale $scale" >/dev/null
done
debian_release=$(. /etc/os-release 2>/dev/null && echo "${ID:-}-${VERSION_ID:-}")
for program in velorin plenwick; do
  copy=$velorin
  [ "$program" = plenwick ] && copy=$plenwick
  launch "$program-fractional" "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" WAYLAND_DEBUG=client "$copy"
  if ! wait_until 10 _covered HEADLESS-1 20; then
    not_ok "$program-saver at fractional scales: the first output shows its picture within 10 s"
    end_run "$pid"
    continue
  fi
  sleep 1
  trace=$artifacts/$program-fractional.err
  if ! grep -q '"wp_fractional_scale_manager_v1"' "$trace"; then
    if [ "$debian_release" = debian-12 ]; then
      not_applicable "$program-saver: each output's surface in its device pixels at scales 1.5, 1.75 and 1.25" \
        "needs Debian 13's sway (1.10, wp_fractional_scale_v1); Debian 12's $(sway --version 2>/dev/null | head -n 1) offers no fractional scale"
    else
      not_ok "$program-saver: sway offers fractional scale (wp_fractional_scale_manager_v1)"
    fi
    end_run "$pid"
    rm -f "$trace"
    continue
  fi
  wayland_requests "$trace" >"$artifacts/$program-fractional.requests"
  trace_read "$program-saver at fractional scales" "$artifacts/$program-fractional.requests"
  for entry in "${scaled[@]}"; do
    read -r output mode scale <<<"$entry"
    read -r w h < <(sway_msg -t get_outputs | jq -r --arg o "$output" '.[] | select(.name == $o) | "\(.rect.width) \(.rect.height)"')
    dw=${mode%x*}
    dh=${mode#*x}
    made=$(grep -cE "create_buffer\(new id wl_buffer@[0-9]+, 0, $dw, $dh," "$artifacts/$program-fractional.requests")
    shown=$(grep -cE "^wp_viewport@[0-9]+\.set_destination\($w, $h\)" "$artifacts/$program-fractional.requests")
    [ "$made" -ge 1 ] && [ "$shown" -ge 1 ]
    verdict "$program-saver: on $output (scale $scale) buffers of ${dw}x${dh} device pixels shown through a viewport at ${w}x${h}" \
      "$made buffers of that size, $shown viewports at ${w}x${h}"
    [ "$program" = velorin ] || continue
    "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" grim -s "$scale" -o "$output" - >"$artifacts/velorin-$output-$scale.png"
    read -r shot_w shot_h < <(identify -format '%w %h\n' "$artifacts/velorin-$output-$scale.png")
    convert "$artifacts/velorin-$output-$scale.png" -depth 8 "rgb:$artifacts/velorin-$output-$scale.rgb"
    twips=$(awk -v s="$scale" 'BEGIN { printf "%.17g", 15 / s }')
    tick=$("$matcher" velorin "$dw" "$dh" "$artifacts/velorin-$output-$scale.rgb" --twips "$twips")
    [[ $tick =~ ^tick\ [0-9]+$ ]]
    verdict "velorin-saver: $output at scale $scale (${shot_w}x${shot_h}) shows the memory backend's ${tick:-no tick} at $twips twips a pixel" "${tick:-no match}"
  done
  grep -v '^\[' "$trace" | sed "s/^/# $program-fractional stderr: /" | head -n 5
  end_run "$pid"
  rm -f "$trace" "$artifacts/$program-fractional.requests"
done

# ---------------------------------------------------------------------------
# Every layer surface closed by the compositor, as it closes those of an
# output that goes: nothing is left to cover, and the saver ends, status 0.
# Last, since the outputs go for good: sway 1.8 and later unplug a headless
# output; sway 1.7 knows no unplug and cannot disable one (its commit fails).
_active_outputs() { sway_msg -t get_outputs | jq -r '.[] | select(.active) | .name'; }
launch_saver velorin-closed "$velorin"
if wait_until 10 _covered HEADLESS-1 20; then
  for output in $(_active_outputs); do sway_msg "output $output unplug" >/dev/null 2>&1; done
  if [ -z "$(_active_outputs)" ]; then
    ended_status "$pid" 3
    [ "$status" = 0 ]
    verdict "velorin-saver: every output unplugged (each layer surface closed) ends it with status 0 within 3 s" "$status"
  elif [ "$(. /etc/os-release 2>/dev/null && echo "${ID:-} ${VERSION_ID:-}")" = "debian 12" ]; then
    # Named so in CI too: Debian 12's sway is 1.7.
    not_applicable "velorin-saver: every output unplugged ends it with status 0" \
      "needs Debian 13 (sway $(sway --version | awk '{ print $3 }') can neither unplug nor disable a headless output)"
  else
    skip "velorin-saver: every output unplugged ends it with status 0" "sway left an output after unplugging each"
  fi
else
  not_ok "velorin-saver: the output shows dots within 10 s, before its outputs go"
fi
end_run "$pid"

# ---------------------------------------------------------------------------
# A compositor without layer shell (weston's headless backend): one line
# saying so, status 1.
if start_seatless_compositor; then
  launch no-layer-shell "${as_user[@]}" WAYLAND_DISPLAY="$WESTON_DISPLAY" "$velorin"
  ended_status "$pid" 5
  err=$artifacts/no-layer-shell.err
  lines=$(awk 'END { print NR }' "$err")
  first=$(head -n 1 "$err")
  [ "$status" = 1 ]
  verdict "velorin-saver: without layer shell it exits with status 1" "$status"
  [[ $lines = 1 && $first == "velorin-saver: "*"no layer shell"* ]]
  verdict "velorin-saver: and says so on one line" "$lines lines: $first"
  echo "# stderr: $first"
  end_run "$pid"
else
  not_ok "weston's headless compositor starts"
fi
pid=
finish
