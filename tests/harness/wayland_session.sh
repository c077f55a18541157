# shellcheck shell=bash
# Private Wayland compositors for window tests: sway's headless backend (one
# output, a seat with no input devices, the pixman software renderer, no
# XWayland) and weston's headless backend, which offers no input seat at all.
#
#   source tests/harness/wayland_session.sh
#   start_wayland_session 1280x800 || exit 1   # sway; an EXIT trap if none is set
#   "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" grim - >shot.png
#   sway_msg -t get_tree
#   launch_wayland LOG "$(session_copy PROGRAM)"; wait_window 10 '.visible'
#   start_seatless_compositor || ...           # weston; WESTON_DISPLAY
#
# sway refuses to run as root, so as root everything here runs as the
# unprivileged user nobody, in a folder of its own with its own
# XDG_RUNTIME_DIR and HOME; otherwise as the user running the test.
# as_user is the command prefix for that: it also empties the environment, so
# a client sees only what is given after it (NAME=VALUE, as env takes them).
# Executables the user may not be able to read where they are (a build tree
# in root's home) are copied with session_copy. Only the processes started
# here are ever stopped, by their PIDs.

# shellcheck source-path=SCRIPTDIR/.. source=harness/runs.sh
source "$(dirname "${BASH_SOURCE[0]}")/runs.sh"
# shellcheck source=harness/wayland_trace.sh
source "$(dirname "${BASH_SOURCE[0]}")/wayland_trace.sh"

WAYLAND_SESSION_DIR=
WAYLAND_SESSION_RUNTIME=
WAYLAND_SESSION_DISPLAY=
WAYLAND_SESSION_SWAYSOCK=
WAYLAND_SESSION_X_DISPLAY=
SWAY_PID=
XWAYLAND_PID=
WESTON_PID=
WESTON_DISPLAY=
as_user=()

# stop_wayland_session: end weston, sway and its Xwayland (the ones started
# here), wait for them and remove the session's folder. Xwayland is no child
# of sway's and may outlive it, so it is ended by its own PID.
stop_wayland_session() {
  # shellcheck disable=SC2086  # one PID a word
  end_runs $WESTON_PID $SWAY_PID
  # No child of this shell, so not waited for: gone within 2 s, or killed.
  if [ -n "$XWAYLAND_PID" ]; then
    kill "$XWAYLAND_PID" 2>/dev/null || true
    wait_gone "$XWAYLAND_PID" 2 || kill -KILL "$XWAYLAND_PID" 2>/dev/null || true
  fi
  WESTON_PID=
  SWAY_PID=
  XWAYLAND_PID=
  [ -n "$WAYLAND_SESSION_DIR" ] && rm -rf "$WAYLAND_SESSION_DIR"
  WAYLAND_SESSION_DIR=
}

# _wayland_socket NAME_PATTERN SECONDS PID: print the name of the first socket
# matching NAME_PATTERN in the runtime folder once it is there (while PID
# runs, up to SECONDS); 1 if none appears.
_wayland_socket() {
  local i socket
  for ((i = 0; i < $2 * 10; i++)); do
    for socket in "$WAYLAND_SESSION_RUNTIME"/$1; do
      [ -S "$socket" ] && { basename "$socket"; return 0; }
    done
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# _find_xwayland: XWAYLAND_PID := the Xwayland serving the session's display;
# 1 while there is none.
_find_xwayland() {
  local p
  for p in $(pgrep -x Xwayland); do
    if [ "$(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | cut -d' ' -f2)" = "$WAYLAND_SESSION_X_DISPLAY" ]; then
      XWAYLAND_PID=$p
      return 0
    fi
  done
  return 1
}

# _sway_answers: 0 once sway answers on its socket, or once it has ended.
_sway_answers() { sway_msg -t get_outputs >/dev/null 2>&1 || ! kill -0 "$SWAY_PID" 2>/dev/null; }

# sway_msg ARGS...: swaymsg to the session's sway, as its user.
sway_msg() { "${as_user[@]}" SWAYSOCK="$WAYLAND_SESSION_SWAYSOCK" swaymsg "$@"; }

# session_copy FILE: copy an executable into the session's folder, readable by
# its user, and print the copy's path.
session_copy() {
  local copy
  copy="$WAYLAND_SESSION_DIR/bin/$(basename "$1")"
  cp "$1" "$copy" && chmod 755 "$copy" && echo "$copy"
}

# start_wayland_session WIDTHxHEIGHT [xwayland]: start sway with one headless
# output of that size; with "xwayland", Xwayland too, started at once (so its
# first X client does not wait for it), and WAYLAND_SESSION_X_DISPLAY set to
# its display. Sets WAYLAND_SESSION_DISPLAY (the socket's name in the runtime
# folder) and WAYLAND_SESSION_SWAYSOCK. Returns 1 and leaves nothing running
# when sway does not answer within 10 s.
start_wayland_session() {
  local size=${1:-1280x800} xwayland=${2:-} cmd
  if [[ ! $size =~ ^[0-9]+x[0-9]+$ ]]; then
    echo "start_wayland_session: size must be WIDTHxHEIGHT, got '$size'" >&2
    return 1
  fi
  for cmd in sway swaymsg setpriv; do
    command -v "$cmd" >/dev/null || { echo "start_wayland_session: $cmd is not installed" >&2; return 1; }
  done
  # A script that has its own EXIT trap stops the session there.
  [ -n "$(trap -p EXIT)" ] || trap stop_wayland_session EXIT

  local user_id group_id
  if [ "$(id -u)" = 0 ]; then
    if ! user_id=$(id -u nobody) || ! group_id=$(id -g nobody); then
      echo "start_wayland_session: running as root, and there is no user nobody to run sway as" >&2
      return 1
    fi
  fi
  # Under /tmp, which every user can reach, whatever TMPDIR is.
  WAYLAND_SESSION_DIR=$(mktemp -d /tmp/wayland-session.XXXXXX) || return 1
  chmod 755 "$WAYLAND_SESSION_DIR"
  WAYLAND_SESSION_RUNTIME=$WAYLAND_SESSION_DIR/runtime
  mkdir -m 700 "$WAYLAND_SESSION_RUNTIME" "$WAYLAND_SESSION_DIR/home"
  mkdir -m 755 "$WAYLAND_SESSION_DIR/bin"
  if [ -n "${user_id:-}" ]; then
    chown "$user_id:$group_id" "$WAYLAND_SESSION_RUNTIME" "$WAYLAND_SESSION_DIR/home"
    as_user=(setpriv --reuid="$user_id" --regid="$group_id" --clear-groups)
  else
    as_user=()
  fi
  as_user+=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$WAYLAND_SESSION_DIR/home"
            XDG_RUNTIME_DIR="$WAYLAND_SESSION_RUNTIME")

  # No background client and, unless asked for, no XWayland: only the test's
  # own windows. Xwayland makes its socket in /tmp/.X11-unix, which a user
  # other than root cannot make there.
  local xwayland_mode=disable
  if [ "$xwayland" = xwayland ]; then
    xwayland_mode=force
    [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
  fi
  printf 'xwayland %s\noutput * resolution %s\n' "$xwayland_mode" "$size" >"$WAYLAND_SESSION_DIR/sway.config"
  "${as_user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway --config "$WAYLAND_SESSION_DIR/sway.config" >"$WAYLAND_SESSION_DIR/sway.log" 2>&1 &
  SWAY_PID=$!

  local ipc
  # shellcheck disable=SC2034  # read by the scripts that source this file
  if WAYLAND_SESSION_DISPLAY=$(_wayland_socket 'wayland-[0-9]' 10 "$SWAY_PID") &&
    ipc=$(_wayland_socket 'sway-ipc.*.sock' 10 "$SWAY_PID"); then
    WAYLAND_SESSION_SWAYSOCK=$WAYLAND_SESSION_RUNTIME/$ipc
    if wait_until 6 _sway_answers && kill -0 "$SWAY_PID" 2>/dev/null; then
      [ "$xwayland_mode" = disable ] && return 0
      # sway gives what it starts its DISPLAY.
      local told=$WAYLAND_SESSION_DIR/home/display
      sway_msg exec "echo \$DISPLAY >$told" >/dev/null 2>&1 &&
        wait_until 6 test -s "$told" && WAYLAND_SESSION_X_DISPLAY=$(cat "$told") &&
        [ -n "$WAYLAND_SESSION_X_DISPLAY" ] && wait_until 6 _find_xwayland && return 0
      echo "start_wayland_session: sway started no Xwayland:" >&2
    else
      echo "start_wayland_session: sway does not answer:" >&2
    fi
  fi
  sed 's/^/  /' "$WAYLAND_SESSION_DIR/sway.log" >&2
  stop_wayland_session
  return 1
}

# start_seatless_compositor: start weston's headless backend, which lists no
# wl_seat, in the same session folder (after start_wayland_session). Sets
# WESTON_DISPLAY once its socket is there, up to 10 s; otherwise returns 1
# with its log, whatever still runs in WESTON_PID for stop_wayland_session.
start_seatless_compositor() {
  command -v weston >/dev/null || { echo "start_seatless_compositor: weston is not installed" >&2; return 1; }
  "${as_user[@]}" weston --backend=headless-backend.so --socket=wayland-seatless --no-config \
    --width=640 --height=480 >"$WAYLAND_SESSION_DIR/weston.log" 2>&1 &
  WESTON_PID=$!
  # shellcheck disable=SC2034  # read by the scripts that source this file
  WESTON_DISPLAY=$(_wayland_socket wayland-seatless 10 "$WESTON_PID") && return 0
  echo "start_seatless_compositor: weston did not start:" >&2
  sed 's/^/  /' "$WAYLAND_SESSION_DIR/weston.log" >&2
  return 1
}

# --- Runs and their windows in the sway session ----------------------------

# launch_wayland LOG PROGRAM [NAME=VALUE...]: start PROGRAM as the session's user
# with only WAYLAND_DISPLAY (and the variables given) in its environment.
launch_wayland() {
  local log=$1 program=$2
  shift 2
  launch "$log" "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" "$@" "$program"
}

# window_node PID: sway's tree node of the window of process PID, as one line
# of JSON; nothing while it has none.
window_node() {
  sway_msg -t get_tree 2>/dev/null |
    jq -c --argjson pid "$1" 'first(.. | objects | select(.pid? == $pid and has("app_id"))) // empty'
}
# field JQ: a value of the current node (window_node, wait_window).
field() { jq -r "$1" <<<"$node"; }

_node_holds() {
  node=$(window_node "$pid")
  [ -n "$node" ] && [ "$(field "$1")" = true ] && return 0
  ! kill -0 "$pid" 2>/dev/null && return 2
  return 1
}
_node_or_ended() { _node_holds "$1"; [ $? -ne 1 ]; }
# wait_window SECONDS CONDITION: 0 once the window of run $pid is in the tree and
# the jq CONDITION holds for its node (node := the last one seen); 1 when
# that does not happen in time or the run ends.
wait_window() { wait_until "$1" _node_or_ended "$2" && _node_holds "$2"; }

# wayland_screenshot FILE: the whole output into FILE with grim, then a "# screenshot" line.
wayland_screenshot() {
  "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" grim - >"$1"
  echo "# screenshot $1"
}
