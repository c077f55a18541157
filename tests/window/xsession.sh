# shellcheck shell=bash
# Private X session for window tests and headless runs: an Xvfb server on a
# display number the server picks itself, with openbox managing it.
#
#   source tests/window/xsession.sh
#   start_xsession 1280x800 || exit 1   # exports DISPLAY, installs an EXIT trap
#   ...                                 # stop_xsession runs on exit
#
# Only the processes started here are ever stopped, by their PIDs.

XSESSION_XVFB_PID=
XSESSION_WM_PID=
XSESSION_DIR=

# stop_xsession: end openbox and Xvfb (the ones this file started) and wait for them.
stop_xsession() {
  local pid
  for pid in $XSESSION_WM_PID $XSESSION_XVFB_PID; do
    kill "$pid" 2>/dev/null
  done
  for pid in $XSESSION_WM_PID $XSESSION_XVFB_PID; do
    # Give each up to 2 s to go, then force it.
    local i
    for ((i = 0; i < 20; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  XSESSION_WM_PID=
  XSESSION_XVFB_PID=
  [ -n "$XSESSION_DIR" ] && rm -rf "$XSESSION_DIR"
  XSESSION_DIR=
}

# _xsession_start_xvfb SIZE: start one Xvfb; sets XSESSION_XVFB_PID and, once
# the server is ready, number (the caller's local). Up to 10 s.
_xsession_start_xvfb() {
  local numfile
  numfile=$(mktemp "$XSESSION_DIR/display.XXXXXX") || return 1
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "${1}x24" 3>"$numfile" \
    >>"$XSESSION_DIR/xvfb.log" 2>&1 &
  XSESSION_XVFB_PID=$!
  local i
  for ((i = 0; i < 100; i++)); do
    number=$(head -n 1 "$numfile")
    [[ $number =~ ^[0-9]+$ ]] && return 0
    kill -0 "$XSESSION_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  number=
  return 1
}

# start_xsession WIDTHxHEIGHT: start the session, export DISPLAY. Returns 1 and
# leaves nothing running when the server or the window manager do not come up.
start_xsession() {
  local size=${1:-1280x800}
  if [[ ! $size =~ ^[0-9]+x[0-9]+$ ]]; then
    echo "start_xsession: size must be WIDTHxHEIGHT, got '$size'" >&2
    return 1
  fi
  local cmd
  for cmd in Xvfb openbox xprop; do
    command -v "$cmd" >/dev/null || { echo "start_xsession: $cmd is not installed" >&2; return 1; }
  done
  trap stop_xsession EXIT

  XSESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/xsession.XXXXXX") || return 1

  # -displayfd makes Xvfb take the lowest free number and write it to fd 3 once
  # it accepts clients. :0 is by convention the desktop's own display, so a
  # server that lands there only holds it while a second one takes the next
  # free number, and is then stopped.
  local number="" holder=""
  for _ in 1 2; do
    _xsession_start_xvfb "$size" || break
    [ "$number" != 0 ] && break
    holder=$XSESSION_XVFB_PID
    number=
  done
  if [ -n "$holder" ]; then
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
  fi
  if [ -z "$number" ] || [ "$number" = 0 ]; then
    echo "start_xsession: Xvfb did not start:" >&2
    sed 's/^/  /' "$XSESSION_DIR"/xvfb.log >&2
    stop_xsession
    return 1
  fi
  export DISPLAY=:$number
  unset WAYLAND_DISPLAY

  openbox --sm-disable >"$XSESSION_DIR/openbox.log" 2>&1 &
  XSESSION_WM_PID=$!

  # openbox sets _NET_SUPPORTING_WM_CHECK on the root once it manages the screen.
  local i
  for ((i = 0; i < 50; i++)); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      return 0
    fi
    kill -0 "$XSESSION_WM_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "start_xsession: openbox is not managing $DISPLAY:" >&2
  sed 's/^/  /' "$XSESSION_DIR/openbox.log" >&2
  stop_xsession
  return 1
}

# replace_xsession_wm: start a new openbox with --replace, as a user restarting
# the window manager does. Returns 0 once the old openbox (XSESSION_WM_PID) has
# ended and the new one manages the screen; the new one becomes
# XSESSION_WM_PID, so stop_xsession ends it. Up to 5 s for each step. On a
# failure whatever is still running stays in XSESSION_WM_PID.
replace_xsession_wm() {
  local old=$XSESSION_WM_PID new before i
  before=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)
  openbox --replace --sm-disable >>"$XSESSION_DIR/openbox.log" 2>&1 &
  new=$!
  XSESSION_WM_PID="$new $old"
  for ((i = 0; i < 50; i++)); do
    kill -0 "$old" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$old" 2>/dev/null; then
    echo "replace_xsession_wm: the old openbox ($old) is still running after 5 s" >&2
    return 1
  fi
  wait "$old" 2>/dev/null
  XSESSION_WM_PID=$new
  # The new openbox puts a check window of its own on the root.
  for ((i = 0; i < 50; i++)); do
    local now
    now=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)
    [[ $now == *'window id'* && $now != "$before" ]] && return 0
    kill -0 "$new" 2>/dev/null || break
    sleep 0.1
  done
  echo "replace_xsession_wm: the new openbox ($new) is not managing $DISPLAY:" >&2
  sed 's/^/  /' "$XSESSION_DIR/openbox.log" >&2
  return 1
}

# start_bare_xvfb WIDTHxHEIGHT: one more Xvfb, with no window manager, on a
# number of its own choosing (never :0). Sets BARE_XVFB_PID and
# BARE_XVFB_DISPLAY (":N"); DISPLAY is left alone. Returns 1 and leaves
# nothing running when the server does not come up within 10 s.
# stop_bare_xvfb ends it (stop_xsession leaves it alone).
BARE_XVFB_PID=
BARE_XVFB_DISPLAY=
BARE_XVFB_DIR=
start_bare_xvfb() {
  local size=${1:-1280x800}
  if [[ ! $size =~ ^[0-9]+x[0-9]+$ ]]; then
    echo "start_bare_xvfb: size must be WIDTHxHEIGHT, got '$size'" >&2
    return 1
  fi
  BARE_XVFB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/xsession-bare.XXXXXX") || return 1
  local attempt numfile number holder="" i
  for attempt in 1 2; do
    numfile=$BARE_XVFB_DIR/display.$attempt
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$numfile" \
      >>"$BARE_XVFB_DIR/xvfb.log" 2>&1 &
    BARE_XVFB_PID=$!
    number=
    for ((i = 0; i < 100; i++)); do
      number=$(head -n 1 "$numfile")
      [[ $number =~ ^[0-9]+$ ]] && break
      number=
      kill -0 "$BARE_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    # As in start_xsession: a server on :0 only holds it while another one
    # takes the next free number.
    [ "$number" != 0 ] && break
    holder=$BARE_XVFB_PID
  done
  if [ -n "$holder" ]; then
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
  fi
  if [ -z "$number" ] || [ "$number" = 0 ]; then
    echo "start_bare_xvfb: Xvfb did not start:" >&2
    sed 's/^/  /' "$BARE_XVFB_DIR/xvfb.log" >&2
    stop_bare_xvfb
    return 1
  fi
  BARE_XVFB_DISPLAY=:$number
  return 0
}

# stop_bare_xvfb: end the server start_bare_xvfb started, if it still runs.
stop_bare_xvfb() {
  local i
  if [ -n "$BARE_XVFB_PID" ]; then
    kill "$BARE_XVFB_PID" 2>/dev/null
    for ((i = 0; i < 20; i++)); do
      kill -0 "$BARE_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$BARE_XVFB_PID" 2>/dev/null
    wait "$BARE_XVFB_PID" 2>/dev/null
  fi
  BARE_XVFB_PID=
  # shellcheck disable=SC2034  # read by the scripts that source this file
  BARE_XVFB_DISPLAY=
  [ -n "$BARE_XVFB_DIR" ] && rm -rf "$BARE_XVFB_DIR"
  BARE_XVFB_DIR=
}
