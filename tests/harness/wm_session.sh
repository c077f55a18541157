# shellcheck shell=bash
# A private X session under one of the window managers the desktop windows
# are tried under, or under none: openbox, metacity, xfwm4 with xfce4-panel,
# icewm (with its taskbar), mutter in X11 mode, i3 (with i3bar), herbstluftwm, awesome
# (with its bar), fvwm, fluxbox (with its toolbar), openbox-picom: openbox
# with picom compositing, Window Maker (wmaker), ctwm, matchbox,
# Enlightenment (its packaged "standard" profile, so that it starts without
# its wizard) and twm, the last four with their packaged settings. Each session has a session
# bus of its own (xfwm4, its panel and mutter talk over it). A window manager
# can also arrive later on the running session, or replace the one running.
#
#   source tests/harness/harness.sh; source tests/harness/wm_session.sh
#   start_wm_session 1280x800 icewm || exit 1   # exports DISPLAY
#   start_wm openbox      # a window manager arriving where none runs
#   replace_wm icewm      # another one replacing the one that runs
#   stop_wm               # the window manager goes (the session stays)
#   stop_wm_session       # also run by the harness's exit steps
#
# Only the processes started here are ever stopped, by their PIDs.

# shellcheck source-path=SCRIPTDIR/.. source=harness/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

WM_SESSION_WM=none    # the window manager that runs now
WM_SESSION_PIDS=      # its processes: the window manager, a panel
WM_SESSION_XVFB=
WM_SESSION_BUS=       # the session bus's PID
WM_SESSION_DIR=

# wm_commands WM: the commands a session under WM runs.
wm_commands() {
  case $1 in
    none) echo Xvfb ;;
    xfwm4) echo Xvfb xfwm4 xfce4-panel dbus-launch ;;
    openbox-picom) echo Xvfb openbox picom dbus-launch ;;
    matchbox) echo Xvfb matchbox-window-manager dbus-launch ;;
    enlightenment) echo Xvfb enlightenment_start dbus-launch ;;
    *) echo Xvfb "$1" dbus-launch ;;
  esac
}

# _wm_launch WM [--replace]: starts WM (on the running session, with its bus)
# and appends its PIDs to WM_SESSION_PIDS; wm_main := the PID whose end is
# the window manager's.
_wm_launch() {
  local log=$WM_SESSION_DIR/$1.log
  case $1 in
    openbox | metacity) "$1" ${2:+"$2"} --sm-disable >>"$log" 2>&1 & ;;
    icewm) icewm ${2:+"$2"} >>"$log" 2>&1 & ;;
    mutter) mutter --x11 ${2:+"$2"} --sm-disable >>"$log" 2>&1 & ;;
    xfwm4) xfwm4 ${2:+"$2"} --sm-client-disable >>"$log" 2>&1 & ;;
    openbox-picom) openbox ${2:+"$2"} --sm-disable >>"$log" 2>&1 & ;;
    i3)
      # With i3bar along the bottom, which reserves its strip with a strut
      # (i3 publishes no _NET_WORKAREA).
      printf '# i3 config file (v4)\nfont pango:monospace 8\nbar {\n  position bottom\n}\n' >"$WM_SESSION_DIR/i3.config"
      i3 -c "$WM_SESSION_DIR/i3.config" ${2:+"$2"} >>"$log" 2>&1 &
      ;;
    herbstluftwm)
      # herbstluftwm's usual rules (dialogs, utility and splash windows
      # float, new clients get the focus) and a frame with a title bar.
      cat >"$WM_SESSION_DIR/herbstluftwm-autostart" <<'RULES'
#!/bin/sh
herbstclient unrule -F
herbstclient rule focus=on
herbstclient rule windowtype~'_NET_WM_WINDOW_TYPE_(DIALOG|UTILITY|SPLASH)' floating=on
herbstclient rule windowtype~'_NET_WM_WINDOW_TYPE_(NOTIFICATION|DOCK|DESKTOP)' manage=off
herbstclient attr theme.border_width 4
herbstclient attr theme.title_height 14
herbstclient attr theme.title_font 'fixed'
RULES
      chmod +x "$WM_SESSION_DIR/herbstluftwm-autostart"
      herbstluftwm --autostart "$WM_SESSION_DIR/herbstluftwm-autostart" ${2:+"$2"} >>"$log" 2>&1 &
      ;;
    awesome) awesome ${2:+"$2"} >>"$log" 2>&1 & ;;
    fvwm) fvwm ${2:+"$2"} >>"$log" 2>&1 & ;;
    # fluxbox keeps its settings under HOME: a home of the session's own,
    # where its style leaves the root's background alone (setting its
    # wallpaper fails here and says so in a window).
    fluxbox)
      mkdir -p "$WM_SESSION_DIR/.fluxbox"
      echo "background: none" >"$WM_SESSION_DIR/.fluxbox/overlay"
      HOME=$WM_SESSION_DIR fluxbox >>"$log" 2>&1 &
      ;;
    # Those that keep their settings under HOME get the session's own, so
    # that they start from their packaged defaults.
    # Without its dock and clip, whose tiles stay above every window in the
    # top-right corner, where the screenshots look.
    wmaker) HOME=$WM_SESSION_DIR wmaker --no-dock --no-clip >>"$log" 2>&1 & ;;
    ctwm) HOME=$WM_SESSION_DIR ctwm ${2:+"$2"} >>"$log" 2>&1 & ;;
    twm) HOME=$WM_SESSION_DIR twm >>"$log" 2>&1 & ;;
    matchbox) matchbox-window-manager >>"$log" 2>&1 & ;;
    enlightenment)
      mkdir -p "$WM_SESSION_DIR/.e/e/config"
      cp -r /usr/share/enlightenment/data/config/standard "$WM_SESSION_DIR/.e/e/config/"
      HOME=$WM_SESSION_DIR enlightenment_start -profile standard >>"$log" 2>&1 &
      ;;
    *) echo "wm_session: unknown window manager '$1'" >&2; return 1 ;;
  esac
  wm_main=$!
  WM_SESSION_PIDS="$WM_SESSION_PIDS $wm_main"
  WM_SESSION_WM=$1
}

# _wm_panel_area: 0 once the work area leaves out a panel's strip.
_wm_panel_area() {
  local area
  read -r -a area < <(work_area)
  [ -n "${area[3]:-}" ] && { [ "${area[1]}" != 0 ] || [ "${area[3]}" != "${screen_h:-0}" ]; }
}

# _wm_window_named TITLE, _wm_no_window_named TITLE: 0 while a visible
# window of that title is there, or not.
_wm_window_named() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }
_wm_no_window_named() { ! _wm_window_named "$1"; }
# _wm_i3_answers: 0 once i3 answers a request on its IPC socket.
_wm_i3_answers() { timeout 3 i3-msg -t get_version >/dev/null 2>&1; }
# _wm_bar_made: 0 once i3bar's window is there (i3 hides it while a window is
# full screen).
_wm_bar_made() { [ -n "$(xdotool search --class '^i3bar$' 2>/dev/null)" ]; }
_wm_bar_shown() { [ -n "$(xdotool search --onlyvisible --class '^i3bar$' 2>/dev/null)" ]; }

# _wm_acpi_dialog_dismissed: 0 once Enlightenment's "ACPI Error" dialog
# was there and Return closed it.
_wm_acpi_dialog_dismissed() {
  local dialog
  dialog=$(xdotool search --onlyvisible --name '^ACPI Error$' 2>/dev/null | head -n 1)
  [ -n "$dialog" ] || return 1
  timeout 5 xdotool key --window "$dialog" Return >/dev/null 2>&1
  sleep 0.3
  [ -z "$(xdotool search --onlyvisible --name '^ACPI Error$' 2>/dev/null)" ]
}

# _wm_compositing: 0 once picom runs on the screen (the window it owns
# _NET_WM_CM_S0 with, named after it, is there).
_wm_compositing() { [ -n "$(xdotool search --name '^picom$' 2>/dev/null)" ]; }

# _wm_frames_probe: 0 once a window placed by its program (twm places any
# other by hand, waiting for a click) is framed: its parent is not the root.
_wm_frames_probe() {
  local probe parent
  probe=$(xdotool search --classname wm-session-probe 2>/dev/null | head -n 1)
  [ -n "$probe" ] || return 1
  parent=$(xwininfo -tree -id "$probe" 2>/dev/null | awk '/Parent window id:/ { print $4 }')
  [ -n "$parent" ] && [ "$parent" != "$(xwininfo -root 2>/dev/null | awk '/Window id:/ { print $4 }')" ]
}

# _wm_ready_without_check PID: twm, which has no EWMH check window: 0 once
# it frames a new window.
_wm_ready_without_check() {
  local probe ready
  xmessage -name wm-session-probe -geometry +0+0 -timeout 30 "" >/dev/null 2>&1 &
  probe=$!
  wait_until 10 _wm_frames_probe
  ready=$?
  end_runs "$probe"
  [ "$ready" = 0 ] && kill -0 "$1" 2>/dev/null
}

# _wm_ready WM PID BEFORE: 0 once WM (PID) manages the screen with a check
# window other than BEFORE, maps new windows, and (xfwm4, icewm) its panel
# has taken its part of the screen; up to about 20 s.
_wm_ready() {
  if [ "$1" = twm ]; then
    _wm_ready_without_check "$2"
    return
  fi
  wait_until 10 _xsession_managed "$2" "$3" && kill -0 "$2" 2>/dev/null || return 1
  if [ "$1" = i3 ]; then
    # i3 shows no new window over a full-screen one (the probe would wait
    # for good where plenwick runs): it is ready once it answers on its
    # socket and its bar is made, and shown where nothing is full screen.
    wait_until 10 _wm_i3_answers && wait_until 10 _wm_bar_made || return 1
    wait_until 3 _wm_bar_shown
    return 0
  fi
  _xsession_wm_ready || return 1
  case $1 in
    xfwm4)
      xfce4-panel >>"$WM_SESSION_DIR/xfce4-panel.log" 2>&1 &
      WM_SESSION_PIDS="$WM_SESSION_PIDS $!"
      read -r _ screen_h < <(screen_size)
      wait_until 10 _wm_panel_area
      ;;
    icewm | fluxbox)
      read -r _ screen_h < <(screen_size)
      wait_until 10 _wm_panel_area
      ;;
    # awesome publishes no _NET_WORKAREA: its bar is there once its window is.
    awesome) wait_until 10 _wm_window_named 'Awesome drawin' ;;
    # fvwm's default set-up shows its banner over everything for a few seconds.
    fvwm) sleep 0.5 && wait_until 10 _wm_no_window_named FvwmBanner ;;
    # With no acpid to talk to, Enlightenment opens an "ACPI Error" dialog
    # over the screen about 5 s after it starts (seen: 5.1 s on an idle
    # machine, later under load): dismissed, as a user would. Where none
    # comes in 15 s, it is ready as it is.
    enlightenment) wait_until 15 _wm_acpi_dialog_dismissed || true ;;
    openbox-picom)
      picom --backend xrender --no-fading-openclose >>"$WM_SESSION_DIR/picom.log" 2>&1 &
      WM_SESSION_PIDS="$WM_SESSION_PIDS $!"
      wait_until 10 _wm_compositing
      ;;
  esac
}

# _wm_panel_settings: xfconf's channel of xfce4-panel: one panel along the
# top with a menu, the window list and a clock.
_wm_panel_settings() {
  cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
        <value type="int" value="3"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="applicationsmenu"/>
    <property name="plugin-2" type="string" value="tasklist"/>
    <property name="plugin-3" type="string" value="clock"/>
  </property>
</channel>
XML
}

# start_wm_session WIDTHxHEIGHT WM: an Xvfb of that size, its session bus,
# and WM (none: no window manager); exports DISPLAY. Returns 1, saying why,
# when something does not come up.
start_wm_session() {
  local size=$1 cmd number=""
  for cmd in $(wm_commands "$2"); do
    command -v "$cmd" >/dev/null || { echo "start_wm_session: $cmd is not installed; bash tools/install-deps --test installs it" >&2; return 1; }
  done
  WM_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/wm-session.XXXXXX") || return 1
  _xsession_xvfb start_wm_session "$WM_SESSION_DIR" "$size" WM_SESSION_XVFB || { stop_wm_session; return 1; }
  export DISPLAY=:$number
  unset WAYLAND_DISPLAY
  if ! wait_until 5 xprop -root _XKB_RULES_NAMES >/dev/null 2>&1; then
    echo "start_wm_session: Xvfb on $DISPLAY does not answer" >&2
    stop_wm_session
    return 1
  fi
  # Settings of its own (xfconf's among them, which the bus starts), so that
  # nothing of the user's is read or written: xfce4-panel gets one panel at
  # the top, without the default's second, hiding one at the bottom that
  # would show its edge over the windows.
  export XDG_CONFIG_HOME=$WM_SESSION_DIR/config
  mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  _wm_panel_settings >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
  local bus
  bus=$(dbus-launch --sh-syntax 2>>"$WM_SESSION_DIR/bus.log") || { echo "start_wm_session: no session bus" >&2; stop_wm_session; return 1; }
  eval "$bus"
  WM_SESSION_BUS=${DBUS_SESSION_BUS_PID:-}
  export DBUS_SESSION_BUS_ADDRESS
  WM_SESSION_WM=none
  [ "$2" = none ] && return 0
  start_wm "$2"
}

# start_wm WM: WM arrives on the running session, where none runs.
start_wm() {
  local wm_main
  _wm_launch "$1" || return 1
  _wm_ready "$1" "$wm_main" "" && return 0
  echo "start_wm: $1 is not managing $DISPLAY:" >&2
  sed 's/^/  /' "$WM_SESSION_DIR/$1.log" >&2
  return 1
}

# replace_wm WM: WM replaces the window manager that runs (--replace), as a
# user switching window managers does; 0 once the old one has ended and the
# new one manages the screen.
replace_wm() {
  local old=$WM_SESSION_PIDS before wm_main
  before=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)
  WM_SESSION_PIDS=
  _wm_launch "$1" --replace || return 1
  local first
  read -r first _ <<<"$old"
  if ! wait_gone "$first" 8; then
    echo "replace_wm: the old window manager ($first) still runs after 8 s" >&2
    WM_SESSION_PIDS="$WM_SESSION_PIDS $old"
    return 1
  fi
  # shellcheck disable=SC2086  # one PID a word: a panel that stayed goes too
  end_runs $old
  _wm_ready "$1" "$wm_main" "$before" && return 0
  echo "replace_wm: $1 is not managing $DISPLAY:" >&2
  sed 's/^/  /' "$WM_SESSION_DIR/$1.log" >&2
  return 1
}

# stop_wm: the window manager (and its panel) end; the session stays.
stop_wm() {
  # shellcheck disable=SC2086  # one PID a word
  end_runs $WM_SESSION_PIDS
  WM_SESSION_PIDS=
  WM_SESSION_WM=none
}

# stop_wm_session: end the window manager, the bus and Xvfb started here.
stop_wm_session() {
  stop_wm
  [ -n "$WM_SESSION_BUS" ] && end_runs "$WM_SESSION_BUS"
  [ -n "$WM_SESSION_XVFB" ] && end_runs "$WM_SESSION_XVFB"
  WM_SESSION_BUS=
  WM_SESSION_XVFB=
  [ -n "$WM_SESSION_DIR" ] && rm -rf "$WM_SESSION_DIR"
  WM_SESSION_DIR=
}

# focus_here WINDOW: focus := the focused window once WINDOW was given the
# focus: activated through the window manager, or set directly where none runs.
focus_here() {
  if [ "$WM_SESSION_WM" = none ]; then
    timeout 5 xdotool windowfocus --sync "$1" >/dev/null 2>&1
    focus=$(timeout 3 xdotool getwindowfocus 2>/dev/null)
    [ "$focus" = "$1" ]
  else
    focus_window "$1"
  fi
}

# frame_of WINDOW: "x y width height" of the window and the frame round it,
# border included: the outer rectangle from _NET_FRAME_EXTENTS, or, where the
# window manager publishes none (matchbox, ctwm, twm), its frame window
# itself (the ancestor that is a child of the root).
frame_of() {
  local id=$1 parent root x y w h b
  if [ -n "$(prop "$1" _NET_FRAME_EXTENTS)" ]; then
    outer_of "$1"
    return
  fi
  root=$(xwininfo -root 2>/dev/null | awk '/Window id:/ { print $4 }')
  while parent=$(xwininfo -tree -id "$id" 2>/dev/null | awk '/Parent window id:/ { print $4 }') &&
    [ -n "$parent" ] && [ "$parent" != "$root" ]; do
    id=$parent
  done
  read -r x y w h b < <(xwininfo -id "$id" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } /Border width:/ { b = $3 } END { print x, y, w, h, b }')
  [ -n "$h" ] && echo $((x - b)) $((y - b)) $((w + 2 * b)) $((h + 2 * b))
}

# _covers WINDOW "X Y W H": the outer rectangle (frame included) holds the
# whole work area and the client area lies inside it; outer := the outer
# rectangle, client := the client area.
_covers() {
  local ox oy ow oh cx cy cw ch x y w h
  read -r x y w h <<<"$2"
  outer=$(frame_of "$1")
  client=$(geometry "$1")
  read -r ox oy ow oh <<<"$outer"
  read -r cx cy cw ch <<<"$client"
  [ -n "$oh" ] && [ -n "$ch" ] || return 1
  ((ox <= x && oy <= y && ox + ow >= x + w && oy + oh >= y + h &&
    cx >= x && cy >= y && cx + cw <= x + w && cy + ch <= y + h))
}
# wait_covers WINDOW "X Y W H" SECONDS: 0 once the window covers that work area (_covers).
wait_covers() { wait_until "$3" _covers "$1" "$2"; }
