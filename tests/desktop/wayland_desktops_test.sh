#!/usr/bin/env bash
# Both programs and both savers on two more Wayland compositors, each with
# two outputs: labwc (wlroots; its headless backend, the pixman renderer, no
# input devices) and KWin 6 (its virtual backend, run from a copy of
# kwin_wayland without the file capability these machines refuse, framing
# windows with Breeze). Debian 13 has both (labwc 0.8.3, KWin 6.3); on Debian
# 12, which has no labwc and KWin 5.27, the test prints one TAP line saying
# so.
#
#   tests/desktop/wayland_desktops_test.sh VELORIN PLENWICK VELORIN_SAVER PLENWICK_SAVER FRAME_MATCH TOPLEVEL_LIST FAKE_INPUT
#
# What each compositor lets a client see is checked from outside:
# - labwc: its window list (TOPLEVEL_LIST, ext_foreign_toplevel_list_v1) for
#   titles and app_ids, grim for the pixels (Velorin's matched against the
#   memory backend's frames, the savers' on each output), wtype for keys and
#   its Alt+F4 binding for the close command;
# - KWin: a KWin script (loaded over D-Bus) printing each window's caption,
#   class, frame and maximize area, and closing it, and its own fake-input
#   protocol (FAKE_INPUT, org_kde_kwin_fake_input) for keys where KWin
#   offers it to a client (KWin 6.3 does not: those rows say so, and
#   SIGTERM ends the run instead). KWin gives a client no screen capture (no
#   wlr-screencopy; its ScreenShot2 D-Bus interface is for the desktop's own
#   programs), so there the pixels are checked as the buffers committed.
# and from the programs' own side through libwayland's trace: the requests
# (maximize, full screen, the frame asked of the compositor) and the events
# the compositor answered with (its decoration mode, the configured sizes,
# layer surfaces on each output). swayidle starts a saver through
# ext_idle_notifier_v1 on both.
#
# Prints one "ok - ..." or "not ok - ..." line per check and a plan line;
# exits 1 if any check failed. As root, the compositors and programs run as
# nobody, from copies of the executables. Screenshots and logs are kept in
# $WINDOW_TEST_ARTIFACTS (created if needed), else in a temporary folder.

set -u

if [ $# -ne 7 ]; then
  echo "usage: $0 <velorin> <plenwick> <velorin-saver> <plenwick-saver> <frame_match> <toplevel_list|none> <fake_input|none>" >&2
  exit 2
fi
matcher=$5
fake_input=$7
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"

release=$(. /etc/os-release 2>/dev/null && echo "${ID:-} ${VERSION_ID:-}")
if [ "$release" = "debian 12" ] && ! command -v labwc >/dev/null; then
  # Named so in CI too: Debian 12 has neither.
  echo "ok - both programs and both savers on labwc and KWin 6 # skip: needs Debian 13 (Debian 12 has no labwc, and KWin 5.27)"
  echo "1..1"
  exit 0
fi
require_commands labwc kwin_wayland dbus-run-session dbus-send grim wtype swayidle setpriv convert identify
[ -x "$6" ] || skip_all "no toplevel_list was built (wayland-protocols here has no ext-foreign-toplevel-list)"
make_artifacts wayland-desktops

# --- A folder, a user and a compositor --------------------------------------------
# As wayland_session.sh does for sway: as root everything runs as nobody,
# with a runtime folder and home of its own; as_user empties the environment.
WAYLAND_SESSION_DIR=$(mktemp -d /tmp/wayland-session.XXXXXX) || exit 2
chmod 755 "$WAYLAND_SESSION_DIR"
WAYLAND_SESSION_RUNTIME=$WAYLAND_SESSION_DIR/runtime
mkdir -m 755 "$WAYLAND_SESSION_DIR/bin"
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
fi
copies=()
for program in "$1" "$2" "$3" "$4" "$6"; do
  copy=$(session_copy "$program") || { not_ok "a copy of $program for the session's user"; finish; }
  copies+=("$copy")
done
velorin=${copies[0]} plenwick=${copies[1]} velorin_saver=${copies[2]} plenwick_saver=${copies[3]}
toplevel_list=${copies[4]}
if [ -x "$fake_input" ]; then
  fake_input=$(session_copy "$fake_input") || { not_ok "a copy of $fake_input for the session's user"; finish; }
fi

COMPOSITOR_PID=
DISPLAY_NAME=
BUS=
# fresh_home: an empty runtime folder and home for the next compositor.
fresh_home() {
  rm -rf "$WAYLAND_SESSION_RUNTIME" "$WAYLAND_SESSION_DIR/home"
  mkdir -m 700 "$WAYLAND_SESSION_RUNTIME" "$WAYLAND_SESSION_DIR/home"
  [ -n "${as_user[*]}" ] && chown nobody "$WAYLAND_SESSION_RUNTIME" "$WAYLAND_SESSION_DIR/home"
  user=("${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$WAYLAND_SESSION_DIR/home"
        XDG_RUNTIME_DIR="$WAYLAND_SESSION_RUNTIME")
}
# stop_compositor: end the compositor started here, by its PID, and what it
# started. KWin runs under dbus-run-session, which ends on a signal without
# ending its children, KWin and the session's bus: they go first.
stop_compositor() {
  if [ -n "$COMPOSITOR_PID" ]; then
    local child
    for child in $(pgrep -P "$COMPOSITOR_PID"); do kill "$child" 2>/dev/null; done
    end_run "$COMPOSITOR_PID"
  fi
  COMPOSITOR_PID=
}
at_exit stop_compositor

# blank_cursor_theme DIR: a cursor theme in DIR/blank whose pointers are one
# transparent pixel. labwc's headless outputs have no cursor plane: it draws
# the pointer into the picture, where screenshots see its arrow over the
# window (some hundred lit pixels at 100,110 of the output it starts on).
# An Xcursor file: its header, one table entry (an image of nominal size 24)
# and that image (a 36-byte header, 1x1, hot spot 0,0, then one ARGB pixel 0).
blank_cursor_theme() {
  local cursors=$1/blank/cursors name
  mkdir -p "$cursors"
  for name in default left_ptr; do
    printf 'Xcur\x10\0\0\0\0\0\1\0\1\0\0\0\2\0\xfd\xff\x18\0\0\0\x1c\0\0\0\x24\0\0\0\2\0\xfd\xff\x18\0\0\0\1\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' \
      >"$cursors/$name"
  done
}

# start_labwc OUTPUTS: labwc with that many headless outputs of 1280x720 and
# its default settings (its own key bindings: Alt+F4 closes the focused
# window), its pointer invisible.
start_labwc() {
  fresh_home
  mkdir -p "$WAYLAND_SESSION_DIR/home/labwc"
  blank_cursor_theme "$WAYLAND_SESSION_DIR/home/icons"
  launch labwc "${user[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    XCURSOR_PATH="$WAYLAND_SESSION_DIR/home/icons" XCURSOR_THEME=blank XCURSOR_SIZE=24 \
    WLR_HEADLESS_OUTPUTS="$1" labwc -C "$WAYLAND_SESSION_DIR/home/labwc"
  COMPOSITOR_PID=$pid
  DISPLAY_NAME=$(_wayland_socket 'wayland-[0-9]' 10 "$COMPOSITOR_PID")
}
# start_kwin: KWin's virtual backend with two outputs of 1280x720, on a
# session bus of its own (BUS := its address, for scripts), from a copy of
# kwin_wayland: the installed one carries a file capability (CAP_SYS_NICE)
# that these machines refuse to execute, and a copy has none.
start_kwin() {
  fresh_home
  cp /usr/bin/kwin_wayland "$WAYLAND_SESSION_DIR/bin/kwin_wayland" && chmod 755 "$WAYLAND_SESSION_DIR/bin/kwin_wayland"
  local told=$WAYLAND_SESSION_DIR/home/bus
  launch kwin "${user[@]}" QT_QPA_PLATFORM=offscreen dbus-run-session -- sh -c \
    "echo \"\$DBUS_SESSION_BUS_ADDRESS\" >$told; exec $WAYLAND_SESSION_DIR/bin/kwin_wayland --virtual --socket wayland-kwin --width 1280 --height 720 --output-count 2 --no-lockscreen --no-global-shortcuts"
  COMPOSITOR_PID=$pid
  DISPLAY_NAME=$(_wayland_socket wayland-kwin 15 "$COMPOSITOR_PID") && wait_until 5 test -s "$told" && BUS=$(cat "$told")
}

# kwin_key TAG ROW: sends A through KWin's fake input (FAKE_INPUT); false,
# having counted ROW, when no key could be sent. KWin 6.3 offers the test's
# client no org_kde_kwin_fake_input (seen with and without a desktop entry
# asking for it by X-KDE-Wayland-Interfaces): the row cannot be checked by a
# client then, which the client's own line says. Without FAKE_INPUT built it
# is a skip (a failure in CI).
kwin_key() {
  local err=$artifacts/fake-input-$1.err
  if [ ! -x "$fake_input" ]; then
    skip "$2" "no fake_input was built (plasma-wayland-protocols is not installed)"
    return 1
  fi
  as_client "$fake_input" key 30 2>"$err" && return 0
  if grep -q 'offers no org_kde_kwin_fake_input' "$err"; then
    not_applicable "$2" "$(head -n 1 "$err")"
  else
    not_ok "$2 (the key could not be sent: $(head -n 1 "$err"))"
  fi
  return 1
}

# run_client LOG PROGRAM [ARGS...]: PROGRAM as the session's user on the
# compositor, traced (WAYLAND_DEBUG=client on its stderr, LOG.err).
run_client() {
  local log=$1
  shift
  launch "$log" "${user[@]}" WAYLAND_DISPLAY="$DISPLAY_NAME" WAYLAND_DEBUG=client "$@"
}
# as_client CMD...: a tool as the session's user on the compositor.
as_client() { "${user[@]}" WAYLAND_DISPLAY="$DISPLAY_NAME" "$@"; }

# last_configure TRACE: "WxH" of the last xdg_toplevel.configure with a size.
last_configure() {
  wayland_events "$1" | grep -oE '^xdg_toplevel@[0-9]+\.configure\([1-9][0-9]*, [1-9][0-9]*' | tail -n 1 |
    sed -E 's/.*\(([0-9]+), ([0-9]+)/\1x\2/'
}
# last_buffer REQUESTS: "WxH" of the last buffer made.
last_buffer() {
  grep -oE 'create_buffer\(new id wl_buffer@[0-9]+, 0, [0-9]+, [0-9]+' "$1" | tail -n 1 | awk -F', ' '{ print $3 "x" $4 }'
}

# kwin_script NAME BODY: run BODY as a KWin script (over the session bus);
# what it prints is in kwin.err as "js: ..." lines.
kwin_script() {
  local file=$WAYLAND_SESSION_DIR/home/$1.js id
  printf '%s\n' "$2" >"$file"
  chmod 644 "$file"
  id=$("${user[@]}" DBUS_SESSION_BUS_ADDRESS="$BUS" dbus-send --session --print-reply=literal --dest=org.kde.KWin \
    /Scripting org.kde.kwin.Scripting.loadScript "string:$file" "string:$1-$RANDOM") || return 1
  "${user[@]}" DBUS_SESSION_BUS_ADDRESS="$BUS" dbus-send --session --print-reply --dest=org.kde.KWin \
    "/Scripting/Script${id##* }" org.kde.kwin.Script.run >/dev/null
}
# kwin_window PID: KWin's view of the run's window, one line: caption, class,
# desktop file, no border, full screen, frame and maximize area (x,y,w,h).
kwin_window() {
  local before
  before=$(grep -c '^js: window ' "$artifacts/kwin.err")
  kwin_script "window-$1" "for (const w of workspace.windowList()) {
  if (w.pid !== $1) continue;
  const f = w.frameGeometry, a = workspace.clientArea(KWin.MaximizeArea, w);
  print('window ' + [w.caption, w.resourceClass, w.desktopFileName, w.noBorder, w.fullScreen,
    [f.x, f.y, f.width, f.height].join(','), [a.x, a.y, a.width, a.height].join(',')].join('|'));
}" || return 1
  wait_until 3 test "$(grep -c '^js: window ' "$artifacts/kwin.err")" -gt "$before" || return 1
  grep '^js: window ' "$artifacts/kwin.err" | tail -n 1 | sed 's/^js: window //'
}
kwin_close() { kwin_script "close-$1" "for (const w of workspace.windowList()) { if (w.pid === $1) w.closeWindow(); }"; }

# --- The rows, for one compositor -------------------------------------------------

# program_rows DESKTOP: both programs on the running compositor DESKTOP
# (labwc or kwin).
program_rows() {
  local desktop=$1 tag requests trace seen size made mode plugin info caption class file noborder full frame area lit_top fixed asked
  # Velorin: a titled window asking to be maximized, framed by the compositor.
  tag=$desktop-velorin
  run_client "$tag" "$velorin"
  if wait_until 10 grep -q 'wl_surface[@#][0-9]*\.attach(wl_buffer' "$artifacts/$tag.err"; then
    sleep 1
    trace=$artifacts/$tag.err
    requests=$artifacts/$tag.requests
    wayland_requests "$trace" >"$requests"
    trace_read "velorin on $desktop" "$requests"
    grep -qE '^xdg_toplevel@[0-9]+\.set_title\(" Velorin 1\.0"\)' "$requests" &&
      grep -qE '^xdg_toplevel@[0-9]+\.set_app_id\("velorin"\)' "$requests"
    verdict "velorin on $desktop: titled \" Velorin 1.0\", app_id velorin" "$(grep -E 'set_(title|app_id)' "$requests")"
    if [ "$desktop" = labwc ]; then
      seen=$(as_client "$toplevel_list")
      grep -qxF "velorin	 Velorin 1.0" <<<"$seen"
      verdict "velorin on labwc: labwc lists the window as app_id velorin, title \" Velorin 1.0\"" "$seen"
    else
      info=$(kwin_window "$pid")
      IFS='|' read -r caption class file noborder full frame area <<<"$info"
      [ "$caption" = "Velorin 1.0" ] && [ "$class" = velorin ] && [ "$file" = velorin ]
      verdict "velorin on KWin: KWin shows the caption (trimmed: \"Velorin 1.0\"), class and desktop file velorin" "$info"
      [ "$noborder" = false ] && [ "$frame" = "$area" ]
      verdict "velorin on KWin: maximized (its frame is the maximize area) in a frame KWin draws" "$info"
    fi
    grep -qE '^xdg_toplevel@[0-9]+\.set_maximized\(\)' "$requests"
    verdict "velorin on $desktop: asks to be maximized" "$(grep -cE 'set_maximized' "$requests") requests"
    mode=$(wayland_events "$trace" | grep -oE '^zxdg_toplevel_decoration_v1@[0-9]+\.configure\([0-9]+\)' | tail -n 1)
    plugin=$(grep -oE '/[^ ]*libdecor/plugins[^ ]*\.so' "/proc/$pid/maps" 2>/dev/null | sort -u | tr '\n' ' ')
    [[ $mode == *"(2)" ]] && [ -r "/proc/$pid/maps" ] && [ -z "$plugin" ]
    verdict "velorin on $desktop: the compositor draws its frame (xdg-decoration server side), no libdecor plugin mapped" \
      "${mode:-no decoration configure}; ${plugin:-no plugin}"
    size=$(last_configure "$trace")
    made=$(last_buffer "$requests")
    [ -n "$size" ] && [ "${size%x*}" = 1280 ] && [ "${size#*x}" -lt 720 ] && [ "${size#*x}" -ge 600 ] && [ "$made" = "$size" ]
    verdict "velorin on $desktop: configured to the output's width under the title bar (maximized), buffers of that size" \
      "configured ${size:-never}, buffer ${made:-none}"
    # Fixed once maximized: its minimum and maximum sizes are the granted one
    # (asked for after the grant: no compositor maximizes a window whose
    # limits are equal). On KWin, asked by a script to unmaximize, it stays
    # maximized.
    fixed=$(grep -oE '^xdg_toplevel@[0-9]+\.set_(min|max)_size\([0-9]+, [0-9]+\)' "$requests" | tail -n 2 |
      sed -E 's/.*\(([0-9]+), ([0-9]+)\)/\1x\2/' | sort -u | tr '\n' ' ')
    [ -n "$size" ] && [ "$fixed" = "$size " ]
    verdict "velorin on $desktop: fixed at that size once maximized (its minimum and maximum size)" "${fixed:-no limits}"
    # Its 16x16 icon, where the compositor offers toplevel icons: an ARGB
    # (format 0) buffer of 16x16 set on the toplevel.
    if grep -q '"xdg_toplevel_icon_manager_v1"' "$trace"; then
      grep -qE '^xdg_toplevel_icon_manager_v1@[0-9]+\.set_icon\(xdg_toplevel@' "$requests" &&
        grep -qE 'create_buffer\(new id wl_buffer@[0-9]+, 0, 16, 16, 64, 0\)' "$requests"
      verdict "velorin on $desktop: sets its 16x16 icon on the toplevel (xdg_toplevel_icon_v1)" \
        "$(grep -cE 'set_icon\(' "$requests") set_icon requests"
    else
      not_applicable "velorin on $desktop: its 16x16 icon on the toplevel" "$desktop offers no xdg_toplevel_icon_manager_v1"
    fi
    if [ "$desktop" = kwin ]; then
      kwin_script "unmaximize-$pid" "for (const w of workspace.windowList()) { if (w.pid === $pid) w.setMaximize(false, false); }"
      sleep 1
      info=$(kwin_window "$pid")
      IFS='|' read -r caption class file noborder full frame area <<<"$info"
      # KWin unmaximizes no window whose size is fixed; one still resizable
      # it would. (Were it unmaximized, the window would ask again: a second
      # set_maximized in its trace.)
      asked=$(wayland_requests "$trace" | grep -cE '^xdg_toplevel@[0-9]+\.set_maximized\(\)')
      [ -n "$frame" ] && [ "$frame" = "$area" ]
      verdict "velorin on KWin: asked to unmaximize by a KWin script, it is maximized still" \
        "$info; $asked maximize requests"
    fi
    if [ "$desktop" = labwc ] && [ -n "$size" ]; then
      # The drawing area is the bottom of labwc's one output here, under its
      # title bar, matched as frame_match finds it in one of up to 4
      # screenshots (one may fall between two frames).
      local w=${size%x*} h=${size#*x} shot=$artifacts/$tag.png tick= on=HEADLESS-1 try
      for ((try = 0; try < 4; try++)); do
        as_client grim -o "$on" - >"$shot"
        convert "$shot" -crop "${w}x${h}+0+$((720 - h))" +repage -depth 8 "rgb:$artifacts/$tag.rgb"
        tick=$("$matcher" velorin "$w" "$h" "$artifacts/$tag.rgb") && break
      done
      [[ $tick =~ ^tick\ [0-9]+$ ]]
      verdict "velorin on labwc: the ${w}x$h drawing area under its title bar is the memory backend's ${tick:-no tick}" "${tick:-no match}"
    elif [ "$desktop" = kwin ]; then
      not_applicable "velorin on KWin: its pixels on the screen" "KWin gives a client no screen capture (no wlr-screencopy)"
    fi
    # The compositor's close command.
    if [ "$desktop" = labwc ]; then
      as_client wtype -s 300 -M alt -k F4 -m alt
    else
      kwin_close "$pid"
    fi
    ended_status "$pid" 3
    [ "$status" = 0 ]
    verdict "velorin on $desktop: the compositor's close command ends it with status 0 within 3 s" "$status"
  else
    not_ok "velorin on $desktop: its window shows a picture within 10 s"
  fi
  end_run "$pid"
  rm -f "$artifacts/$tag.err"

  # Plenwick: full screen, no frame; any key ends it.
  tag=$desktop-plenwick
  run_client "$tag" "$plenwick"
  if wait_until 10 grep -q 'wl_surface[@#][0-9]*\.attach(wl_buffer' "$artifacts/$tag.err"; then
    sleep 1
    trace=$artifacts/$tag.err
    requests=$artifacts/$tag.requests
    wayland_requests "$trace" >"$requests"
    size=$(last_configure "$trace")
    made=$(last_buffer "$requests")
    grep -qE '^xdg_toplevel@[0-9]+\.set_fullscreen\(' "$requests" && [ "$size" = 1280x720 ] && [ "$made" = 1280x720 ] &&
      ! grep -qE 'zxdg_toplevel_decoration|get_subsurface' "$requests"
    verdict "plenwick on $desktop: asks for full screen, is configured to the whole 1280x720 output, no frame" \
      "configured ${size:-never}, buffer ${made:-none}, $(grep -cE 'set_fullscreen' "$requests") full-screen requests"
    grep -qE '^xdg_toplevel@[0-9]+\.set_app_id\("plenwick"\)' "$requests" && grep -qE '\.set_title\("Cazimel"\)' "$requests"
    verdict "plenwick on $desktop: titled Cazimel, app_id plenwick" "$(grep -E 'set_(title|app_id)' "$requests")"
    if [ "$desktop" = labwc ]; then
      # Both outputs side by side: the one labwc put it on is covered.
      local shot=$artifacts/$tag.png lit_seen tint_seen
      as_client grim - >"$shot"
      read -r lit_seen tint_seen < <(lit "$shot")
      [[ $lit_seen -ge 20 && $lit_seen -le 1800 && $tint_seen -ge 10 ]]
      verdict "plenwick on labwc: the output is black with coloured discs" "$lit_seen lit, $tint_seen tinted"
      as_client wtype -s 500 a
      ended_status "$pid" 3
      [ "$status" = 0 ]
      verdict "plenwick on labwc: a key ends it with status 0" "$status"
    else
      info=$(kwin_window "$pid")
      IFS='|' read -r caption class file noborder full frame area <<<"$info"
      # (KWin keeps noBorder false for a full-screen window: it draws no frame there.)
      [ "$full" = true ] && [ "$frame" = 0,0,1280,720 ] && [ "$class" = plenwick ] && [ "$caption" = Cazimel ]
      verdict "plenwick on KWin: KWin shows it full screen over the first output (frame 0,0,1280,720), class plenwick" "$info"
      if kwin_key plenwick "plenwick on KWin: a key (KWin's fake input) ends it with status 0"; then
        ended_status "$pid" 3
        [ "$status" = 0 ]
        verdict "plenwick on KWin: a key (KWin's fake input) ends it with status 0" "$status"
      else
        signalled_status "$pid" TERM 3
        [ "$status" = 0 ]
        verdict "plenwick on KWin: SIGTERM ends it with status 0" "$status"
      fi
    fi
  else
    not_ok "plenwick on $desktop: its window shows a picture within 10 s"
  fi
  end_run "$pid"
  rm -f "$artifacts/$tag.err"
}

# saver_rows DESKTOP: both savers on layer shell over both outputs.
saver_rows() {
  local desktop=$1 program copy tag trace requests covers sizes output shot tick lit_seen tint_seen try
  for program in velorin plenwick; do
    copy=$velorin_saver
    [ "$program" = plenwick ] && copy=$plenwick_saver
    tag=$desktop-$program-saver
    run_client "$tag" "$copy"
    sleep 2
    trace=$artifacts/$tag.err
    requests=$artifacts/$tag.requests
    wayland_requests "$trace" >"$requests"
    covers=$(grep -cE '^zwlr_layer_shell_v1@[0-9]+\.get_layer_surface\(.*wl_output@[0-9]+, 3, ' "$requests")
    # Every configure of every surface the whole 1280x720 output, one at least a surface.
    sizes=$(wayland_events "$trace" | grep -oE '^zwlr_layer_surface_v1@[0-9]+\.configure\([0-9]+, [0-9]+, [0-9]+\)' |
      sed -E 's/^zwlr_layer_surface_v1@([0-9]+).*, ([0-9]+), ([0-9]+)\)/\1:\2x\3/' | sort -u | tr '\n' ' ')
    [ "$covers" = 2 ] && [ "$(wc -w <<<"$sizes")" = 2 ] && [[ $sizes =~ ^([0-9]+:1280x720\ )+$ ]] &&
      [ "$(grep -cE 'create_buffer\(new id wl_buffer@[0-9]+, 0, 1280, 720,' "$requests")" -ge 2 ]
    verdict "$program-saver on $desktop: a layer surface on the overlay layer of each of the 2 outputs, configured and drawn at 1280x720" \
      "$covers surfaces; configured: ${sizes:-none}"
    if [ "$desktop" = labwc ]; then
      for output in HEADLESS-1 HEADLESS-2; do
        shot=$artifacts/$tag-$output.png
        as_client grim -o "$output" - >"$shot"
        if [ "$program" = velorin ]; then
          for ((try = 0; try < 4; try++)); do
            [ "$try" = 0 ] || as_client grim -o "$output" - >"$shot"
            convert "$shot" -depth 8 "rgb:$artifacts/$tag.rgb"
            tick=$("$matcher" velorin 1280 720 "$artifacts/$tag.rgb") && break
          done
          [[ $tick =~ ^tick\ [0-9]+$ ]]
          verdict "velorin-saver on labwc: $output shows the memory backend's ${tick:-no tick} of a 1280x720 star field" "${tick:-no match}"
        else
          read -r lit_seen tint_seen < <(lit "$shot" 1280x720+0+0)
          [[ $lit_seen -ge 20 && $tint_seen -ge 10 ]]
          verdict "plenwick-saver on labwc: $output shows coloured discs" "$lit_seen lit, $tint_seen tinted"
        fi
      done
      as_client wtype -s 500 a
      ended_status "$pid" 3
      [ "$status" = 0 ]
      verdict "$program-saver on labwc: a key ends it with status 0 within 3 s" "$status"
    else
      if kwin_key "$program-saver" "$program-saver on KWin: a key (KWin's fake input) ends it with status 0 within 3 s"; then
        ended_status "$pid" 3
        [ "$status" = 0 ]
        verdict "$program-saver on KWin: a key (KWin's fake input) ends it with status 0 within 3 s" "$status"
      else
        signalled_status "$pid" TERM 3
        [ "$status" = 0 ]
        verdict "$program-saver on KWin: SIGTERM ends it with status 0" "$status"
      fi
    fi
    end_run "$pid"
    rm -f "$trace"
  done

  # swayidle starts the saver once the seat has been idle for 1 s, through
  # ext_idle_notifier_v1, which both compositors offer.
  local pid_file=$WAYLAND_SESSION_DIR/home/saver.pid idle saver_pid
  rm -f "$pid_file"
  launch "$desktop-swayidle" "${user[@]}" WAYLAND_DISPLAY="$DISPLAY_NAME" WAYLAND_DEBUG=client \
    swayidle timeout 1 "echo \$\$ >$pid_file; exec env -u WAYLAND_DEBUG $velorin_saver"
  idle=$pid
  _saver_up() { saver_pid=$(cat "$pid_file" 2>/dev/null); [ -n "$saver_pid" ] && kill -0 "$saver_pid" 2>/dev/null; }
  wait_until 6 _saver_up && grep -q 'ext_idle_notifier_v1[@#][0-9]*\.get_idle_notification' "$artifacts/$desktop-swayidle.err"
  verdict "swayidle on $desktop (ext_idle_notifier_v1): the saver starts after 1 s idle" \
    "saver ${saver_pid:-not started}; $(grep -c 'get_idle_notification' "$artifacts/$desktop-swayidle.err") idle notifications asked"
  [ -n "$saver_pid" ] && kill -TERM "$saver_pid" 2>/dev/null && wait_gone "$saver_pid" 3
  end_run "$idle"
  rm -f "$artifacts/$desktop-swayidle.err"
}

for desktop in labwc kwin; do
  # labwc: one output for the windows (it puts a new window on the output
  # the pointer is on, here the second), two for the savers; KWin: two.
  for rows in program_rows saver_rows; do
    if [ "$desktop" = labwc ]; then
      outputs=1
      [ "$rows" = saver_rows ] && outputs=2
      start_labwc "$outputs"
    elif [ "$rows" = program_rows ]; then
      start_kwin
    fi
    if [ -z "$DISPLAY_NAME" ] || ! kill -0 "$COMPOSITOR_PID" 2>/dev/null; then
      not_ok "$desktop starts (its Wayland socket appears within 10 s)"
      sed 's/^/# /' "$artifacts/$desktop.err" | tail -n 10
      stop_compositor
      break
    fi
    echo "# $desktop on $DISPLAY_NAME, as $("${user[@]}" id -un), for $rows"
    "$rows" "$desktop"
    [ "$desktop" = labwc ] && stop_compositor
  done
  stop_compositor
done
pid=
finish
