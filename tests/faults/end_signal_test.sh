#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end both programs and both savers within 0.5 s
# with status 0 whatever their display server does: stopped (SIGSTOP)
# before the program starts, stopped while it draws (with no busy loop
# meanwhile), and a socket that takes the connection and never answers;
# on an Xvfb of its own and on sway's headless backend.
#
#   tests/faults/end_signal_test.sh VELORIN PLENWICK VELORIN_SAVER PLENWICK_SAVER [x11|wayland]
#
# Prints one "ok - ..." or "not ok - ..." line per check and a closing plan
# line; exits 1 if any check failed. Every server stopped here is let go
# again (SIGCONT) before the next row, and every run is ended by its PID.

set -u

if [ $# -lt 4 ] || [ $# -gt 5 ] || [ ! -x "$1" ] || [ ! -x "$2" ] || [ ! -x "$3" ] || [ ! -x "$4" ]; then
  echo "usage: $0 <velorin> <plenwick> <velorin-saver> <plenwick-saver> [x11|wayland]" >&2
  exit 2
fi
declare -A program=([velorin]=$1 [plenwick]=$2 [velorin-saver]=$3 [plenwick-saver]=$4)
names=(velorin plenwick velorin-saver plenwick-saver)
part=${5:-all}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"

require_commands Xvfb python3 env
# A background job of a non-interactive bash starts with SIGINT ignored, and
# a program keeps an ignore it inherits: every run gets the three back.
env --default-signal=INT true 2>/dev/null || { echo "$0: env has no --default-signal" >&2; exit 2; }
defaults=(env --default-signal=TERM,INT,HUP)
make_artifacts end-signals
# How long the end may take, from the signal sent to the run reaped.
limit_ms=500

# ended_within TAG SIGNAL: send SIGNAL to run $pid, then the checks that it
# ended within limit_ms with status 0 and wrote nothing on stderr.
ended_within() {
  local tag=$1 sig=$2 t0 ms
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    not_ok "$tag: SIG$sig ends it within $limit_ms ms with status 0 (it had ended before, status $?)"
    show_stderr "$tag"
    return
  fi
  t0=$(now_us)
  kill -"$sig" "$pid"
  wait_gone_until "$pid" $((t0 + limit_ms * 1000))
  ms=$((($(now_us) - t0) / 1000))
  if kill -0 "$pid" 2>/dev/null; then
    not_ok "$tag: SIG$sig ends it within $limit_ms ms with status 0 (still running after $ms ms)"
    end_run "$pid"
  else
    wait "$pid"
    status=$?
    _forget "$pid"
    [ "$status" = 0 ]
    verdict "$tag: SIG$sig ends it within $limit_ms ms with status 0" "status $status after $ms ms"
    echo "# $tag: ended $ms ms after SIG$sig"
  fi
  [ ! -s "$artifacts/$tag.err" ]
  verdict "$tag: nothing on stderr" "$(head -c 300 "$artifacts/$tag.err" | tr '\n' '|')"
}

# cpu_ticks PID: user and system time of the process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# idle_while_stopped TAG: over 2 s, run $pid (its server stopped) uses at
# most a tenth of those in CPU time: it waits, it does not spin.
idle_while_stopped() {
  local tag=$1 before after hz
  hz=$(getconf CLK_TCK)
  before=$(cpu_ticks "$pid")
  sleep 2
  after=$(cpu_ticks "$pid")
  [ $((after - before)) -le $((hz / 5)) ]
  verdict "$tag: with its server stopped it does not spin (at most $((hz / 5)) ticks in 2 s)" \
    "$((after - before)) ticks of $hz a second"
  echo "# $tag: $((after - before)) ticks of CPU time (of $hz a second) in 2 s with its server stopped"
}

# The three signals take turns over the rows, each on every program.
signals=(TERM INT HUP)
turn=0
next_signal() { sig=${signals[turn % 3]}; turn=$((turn + 1)); }

# silent_listener LOG ARGS...: listener := the PID of a server that never
# answers; heard := its "ready" line.
silent_listener() {
  local log=$1
  shift
  python3 "$here/silent_listener.py" "$@" >"$artifacts/$log.out" 2>&1 &
  listener=$!
  started="$started $listener"
  wait_until 5 grep -q ready "$artifacts/$log.out"
  heard=$(head -n 1 "$artifacts/$log.out")
}

# stopped_rows KIND SERVER_PID LAUNCH...: the two rows of a stopped server
# for each program, LAUNCH (a function taking LOG and the program's name)
# starting the run. The server is let go after each row.
stopped_rows() {
  local kind=$1 server=$2 launcher=$3 name tag
  for name in "${names[@]}"; do
    tag="$kind-$name-started-while-stopped"
    kill -STOP "$server"
    "$launcher" "$tag" "$name"
    sleep 0.5
    # SIGTERM above all: a saver host and a session end with it.
    ended_within "$tag" TERM
    kill -CONT "$server"

    tag="$kind-$name-stopped-while-drawing"
    next_signal
    "$launcher" "$tag" "$name"
    sleep 1.5
    alive "$tag: draws before its server is stopped" "$pid"
    kill -STOP "$server"
    # Long enough for the puts of many frames to fill the socket.
    sleep 1
    idle_while_stopped "$tag"
    ended_within "$tag" "$sig"
    kill -CONT "$server"
  done
}

if [ "$part" != wayland ]; then
  if ! start_bare_xvfb 1024x768; then
    not_ok "an Xvfb of its own starts"
  else
    echo "# x11: Xvfb $BARE_XVFB_PID on $BARE_XVFB_DISPLAY"
    x_launch() { launch "$1" "${defaults[@]}" -u WAYLAND_DISPLAY DISPLAY="$BARE_XVFB_DISPLAY" "${program[$2]}"; }
    stopped_rows x11 "$BARE_XVFB_PID" x_launch
    stop_bare_xvfb
  fi

  silent_listener x11-silent tcp
  if [[ $heard =~ ^ready\ ([0-9]+)$ ]]; then
    silent_display=127.0.0.1:${BASH_REMATCH[1]}
    echo "# x11: a listener that never answers at DISPLAY=$silent_display"
    for name in "${names[@]}"; do
      tag="x11-$name-server-never-answers"
      next_signal
      launch "$tag" "${defaults[@]}" -u WAYLAND_DISPLAY DISPLAY="$silent_display" "${program[$name]}"
      sleep 0.5
      ended_within "$tag" "$sig"
    done
  else
    not_ok "x11: a listener that never answers starts (${heard:-nothing said})"
  fi
  end_run "$listener"
fi

if [ "$part" != x11 ]; then
  require_commands sway swaymsg setpriv
  if ! start_wayland_session 1024x768; then
    not_ok "sway's headless session starts"
    finish
  fi
  declare -A copy=()
  for name in "${names[@]}"; do
    copy[$name]=$(session_copy "${program[$name]}") || not_ok "$name: a copy for the session's user"
  done
  echo "# wayland: sway $SWAY_PID at WAYLAND_DISPLAY=$WAYLAND_SESSION_DISPLAY"
  wl_launch() { launch "$1" "${defaults[@]}" "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" "${copy[$2]}"; }
  stopped_rows wayland "$SWAY_PID" wl_launch

  silent_socket=$WAYLAND_SESSION_DIR/silent-compositor
  silent_listener wayland-silent unix "$silent_socket"
  if [ "$heard" = ready ]; then
    for name in "${names[@]}"; do
      tag="wayland-$name-compositor-never-answers"
      next_signal
      launch "$tag" "${defaults[@]}" "${as_user[@]}" WAYLAND_DISPLAY="$silent_socket" "${copy[$name]}"
      sleep 0.5
      ended_within "$tag" "$sig"
    done
  else
    not_ok "wayland: a listener that never answers starts (${heard:-nothing said})"
  fi
  end_run "$listener"
fi
finish
