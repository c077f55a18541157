# shellcheck shell=bash
# Private X session for window tests and headless runs: an Xvfb server on a
# display number the server picks itself, with openbox (or metacity) managing it.
#
#   source tests/harness/xsession.sh
#   start_xsession 1280x800 || exit 1   # exports DISPLAY; an EXIT trap if none is set
#   start_xsession 1280x800 metacity    # the same under metacity
#   ...                                 # stop_xsession runs on exit
#
# Only the processes started here are ever stopped, by their PIDs.

# shellcheck source-path=SCRIPTDIR/.. source=harness/runs.sh
source "$(dirname "${BASH_SOURCE[0]}")/runs.sh"

XSESSION_XVFB_PID=
XSESSION_WM_PID=
XSESSION_DIR=

# stop_xsession: end openbox and Xvfb (the ones this file started) and wait for them.
stop_xsession() {
  # shellcheck disable=SC2086  # one PID a word
  end_runs $XSESSION_WM_PID $XSESSION_XVFB_PID
  XSESSION_WM_PID=
  XSESSION_XVFB_PID=
  [ -n "$XSESSION_DIR" ] && rm -rf "$XSESSION_DIR"
  XSESSION_DIR=
}

# _xsession_xvfb WHO DIR SIZE PIDVAR: start an Xvfb of SIZE on a display
# number of its own choosing, never :0, its output in DIR/xvfb.log. The PID of
# each server started goes into the variable PIDVAR at once; the number goes
# into number (the caller's local) once the server accepts clients, up to 10 s.
# Otherwise says so as WHO, with the log, and returns 1; whatever still runs
# is then in PIDVAR, for the caller to stop.
_xsession_xvfb() {
  local who=$1 dir=$2 size=$3 numfile holder="" i
  local -n xvfb_pid=$4
  # -displayfd makes Xvfb take the lowest free number and write it to fd 3 once
  # it accepts clients. :0 is by convention the desktop's own display, so a
  # server that lands there only holds it while a second one takes the next
  # free number, and is then stopped.
  for _ in 1 2; do
    # Made here, so that it is there before Xvfb opens it.
    numfile=$(mktemp "$dir/display.XXXXXX") || break
    # -noreset: the server stays as it is when its last client goes, rather
    # than starting over (a client connecting then can be turned away, and
    # the root's properties and resources would be lost).
    # XVFB_DEPTH (default 24) and XVFB_ARGS (say, "-extension MIT-SHM") make
    # the servers of a test that needs another kind.
    # shellcheck disable=SC2086  # XVFB_ARGS is a list of words
    Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${size}x${XVFB_DEPTH:-24}" ${XVFB_ARGS:-} 3>"$numfile" \
      >>"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    number=
    for ((i = 0; i < 100; i++)); do
      number=$(head -n 1 "$numfile")
      [[ $number =~ ^[0-9]+$ ]] && break
      number=
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ "$number" != 0 ] && break
    holder=$xvfb_pid
    number=
  done
  [ -n "$holder" ] && end_runs "$holder"
  [ -n "$number" ] && return 0
  echo "$who: Xvfb did not start:" >&2
  sed 's/^/  /' "$dir/xvfb.log" >&2
  return 1
}

# _xsession_wm_ready: 0 once the window manager maps a new window, up to
# about 10 s. openbox announces itself on the root window before it has
# finished starting, and a window mapped in that gap can stay unmapped for
# good (seen on a fresh machine, where openbox's first start scans the fonts):
# a program that maps its window then never shows it. So a probe window
# (xmessage) must appear first; it is closed again before the session is used.
_xsession_wm_ready() {
  local probe shown
  for _ in 1 2 3; do
    xmessage -name xsession-probe -timeout 30 "" >/dev/null 2>&1 &
    probe=$!
    wait_until 4 _xsession_probe_shown
    shown=$?
    end_runs "$probe"
    [ "$shown" = 0 ] && return 0
  done
  return 1
}
_xsession_probe_shown() { xdotool search --onlyvisible --classname xsession-probe >/dev/null 2>&1; }

# _xsession_managed PID [BEFORE]: 0 once a window manager's check window is
# on the root (another than BEFORE, the value seen before a restart), or
# once PID has ended (for the caller to tell).
_xsession_managed() {
  local now
  now=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)
  [[ $now == *'window id'* && $now != "${2:-}" ]] || ! kill -0 "$1" 2>/dev/null
}

# start_xsession WIDTHxHEIGHT [WM]: start the session under WM (openbox, the
# default, or metacity), export DISPLAY. Returns 1 and leaves nothing running
# when the server or the window manager do not come up.
start_xsession() {
  local size=${1:-1280x800} wm=${2:-openbox}
  if [[ ! $size =~ ^[0-9]+x[0-9]+$ ]]; then
    echo "start_xsession: size must be WIDTHxHEIGHT, got '$size'" >&2
    return 1
  fi
  local cmd
  case $wm in openbox | metacity) ;; *) echo "start_xsession: unknown window manager '$wm'" >&2; return 1 ;; esac
  for cmd in Xvfb "$wm" xprop xmessage xdotool; do
    command -v "$cmd" >/dev/null ||
      { echo "start_xsession: $cmd is not installed; bash tools/install-deps installs it (--test for metacity)" >&2; return 1; }
  done
  # A script that has its own EXIT trap stops the session there.
  [ -n "$(trap -p EXIT)" ] || trap stop_xsession EXIT

  XSESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/xsession.XXXXXX") || return 1

  local number=""
  if ! _xsession_xvfb start_xsession "$XSESSION_DIR" "$size" XSESSION_XVFB_PID; then
    stop_xsession
    return 1
  fi
  export DISPLAY=:$number
  unset WAYLAND_DISPLAY

  # The server must answer a client before the window manager is started.
  if ! wait_until 5 xprop -root _XKB_RULES_NAMES >/dev/null 2>&1; then
    echo "start_xsession: Xvfb on $DISPLAY does not answer:" >&2
    sed 's/^/  /' "$XSESSION_DIR/xvfb.log" >&2
    stop_xsession
    return 1
  fi

  # The window manager sets _NET_SUPPORTING_WM_CHECK on the root once it
  # manages the screen. One that ends at once (it could not open the display:
  # seen once with many servers starting side by side) is started once more.
  local attempt
  for attempt in 1 2; do
    "$wm" --sm-disable >>"$XSESSION_DIR/$wm.log" 2>&1 &
    XSESSION_WM_PID=$!
    wait_until 6 _xsession_managed "$XSESSION_WM_PID" && kill -0 "$XSESSION_WM_PID" 2>/dev/null &&
      _xsession_wm_ready && return 0
    kill -0 "$XSESSION_WM_PID" 2>/dev/null && break
    wait "$XSESSION_WM_PID" 2>/dev/null
    echo "start_xsession: $wm ended at once on $DISPLAY (try $attempt)" >>"$XSESSION_DIR/$wm.log"
  done
  echo "start_xsession: $wm is not managing $DISPLAY:" >&2
  sed 's/^/  /' "$XSESSION_DIR/$wm.log" >&2
  stop_xsession
  return 1
}

# replace_xsession_wm: start a new openbox with --replace, as a user restarting
# the window manager does. Returns 0 once the old openbox (XSESSION_WM_PID) has
# ended and the new one manages the screen; the new one becomes
# XSESSION_WM_PID, so stop_xsession ends it. Up to 5 s for each step. On a
# failure whatever is still running stays in XSESSION_WM_PID.
replace_xsession_wm() {
  local old=$XSESSION_WM_PID new before
  before=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)
  openbox --replace --sm-disable >>"$XSESSION_DIR/openbox.log" 2>&1 &
  new=$!
  XSESSION_WM_PID="$new $old"
  if ! wait_gone "$old" 5; then
    echo "replace_xsession_wm: the old openbox ($old) is still running after 5 s" >&2
    return 1
  fi
  wait "$old" 2>/dev/null
  XSESSION_WM_PID=$new
  # The new openbox puts a check window of its own on the root.
  wait_until 6 _xsession_managed "$new" "$before" && kill -0 "$new" 2>/dev/null &&
    _xsession_wm_ready && return 0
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
  local number=""
  if ! _xsession_xvfb start_bare_xvfb "$BARE_XVFB_DIR" "$size" BARE_XVFB_PID; then
    stop_bare_xvfb
    return 1
  fi
  BARE_XVFB_DISPLAY=:$number
  # X clients only: a program given both takes the compositor.
  unset WAYLAND_DISPLAY
  return 0
}

# stop_bare_xvfb: end the server start_bare_xvfb started, if it still runs.
stop_bare_xvfb() {
  [ -n "$BARE_XVFB_PID" ] && end_runs "$BARE_XVFB_PID"
  BARE_XVFB_PID=
  # shellcheck disable=SC2034  # read by the scripts that source this file
  BARE_XVFB_DISPLAY=
  [ -n "$BARE_XVFB_DIR" ] && rm -rf "$BARE_XVFB_DIR"
  BARE_XVFB_DIR=
}

# absent_display: print ":N" for a display number no X server answers on (nothing if all tried answer).
absent_display() {
  local n
  for n in 65123 64987 63011; do
    if ! timeout 3 xprop -display ":$n" -root >/dev/null 2>&1; then echo ":$n"; return; fi
  done
}

# run_without_display LOG PROGRAM: run PROGRAM (up to 5 s, then killed) with
# DISPLAY naming a number no X server answers on and an empty runtime folder,
# which keeps a Wayland compositor of the surrounding desktop out of reach.
# absent := that display; status as ended_status; lines and first := how many
# lines it wrote on stderr, and the first.
run_without_display() {
  local runtime
  absent=$(absent_display)
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/no-runtime.XXXXXX") || return 1
  launch "$1" env -u WAYLAND_DISPLAY DISPLAY="$absent" XDG_RUNTIME_DIR="$runtime" "$2"
  ended_status "$pid" 5 || kill_now "$pid"
  rmdir "$runtime"
  # shellcheck disable=SC2034  # read by the caller
  lines=$(awk 'END { print NR }' "$artifacts/$1.err")
  # shellcheck disable=SC2034
  first=$(head -n 1 "$artifacts/$1.err")
}
