#!/usr/bin/env bash
# The run contract on X11: the rows of tests/run_contract_test.cpp that a real
# X server can play, by the same names, on a private Xvfb with openbox, for
# the three kinds of run: the desktop programs, a saver in a window of its
# own, and a saver in a host's window (the stand-in host's). Each row does
# to a real window what the row posts and reads back the outcome the table
# says: "ends S" with the exit status and nothing on stderr, "ends S: TEXT"
# with one line holding TEXT, or "runs on".
#
#   tests/desktop/contract_test.sh VELORIN PLENWICK VELORIN_SAVER STAND_IN_HOST WINDOW_GONE_FIRST
#
# WINDOW_GONE_FIRST is tests/faults/window_gone_first.cpp built, which
# destroys the host's window just before the saver selects its events.
# Prints one "ok - ..." or "not ok - ..." line per row and a plan line;
# exits 1 if any failed. Logs in $WINDOW_TEST_ARTIFACTS, else a temporary folder.

set -u

if [ $# -ne 5 ] || [ ! -x "$1" ] || [ ! -x "$2" ] || [ ! -x "$3" ] || [ ! -x "$4" ] || [ ! -f "$5" ]; then
  echo "usage: $0 <velorin> <plenwick> <velorin-saver> <stand_in_host> <window_gone_first.so>" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"
# shellcheck source-path=SCRIPTDIR source=saver_fixtures.sh
source "$here/saver_fixtures.sh"

require_commands Xvfb openbox xdotool wmctrl xwininfo xprop xmessage xkill env
make_artifacts run-contract
velorin=$1
plenwick=$2
saver=$3
stand_in=$4
gone_first=$5

at_exit stop_host
start_xsession 800x600 || { not_ok "an X session with openbox started"; finish; }
start_host || { not_ok "the stand-in host started"; finish; }
unset XSCREENSAVER_WINDOW

# outcome_of PID LOG SECONDS: outcome := how the run LOG ended within SECONDS
# ("ends S", or "ends S: " and its stderr's one line, with a count of any
# more), or "runs on" (it is ended here then).
outcome_of() {
  if ! ended_status "$1" "$3"; then
    outcome="runs on"
    end_run "$1"
    return
  fi
  outcome="ends $status"
  local err=$artifacts/$2.err lines
  lines=$(wc -l <"$err")
  [ "$lines" -eq 0 ] || outcome="$outcome: $(head -n 1 "$err")"
  [ "$lines" -le 1 ] || outcome="$outcome (and $((lines - 1)) more lines)"
}

# expect ROW PATTERN: the row passes when the outcome matches the regular expression PATTERN.
expect() {
  if [[ $outcome =~ $2 ]]; then
    ok "$1: $outcome"
  else
    not_ok "$1: $outcome (the table says: $2)"
    show_stderr "$log"
  fi
}

# still_running SECONDS: outcome := "runs on" while the run is there SECONDS from now, else how it ended.
still_running() {
  if wait_gone "$pid" "$1"; then
    outcome_of "$pid" "$log" 0
  else
    outcome="runs on"
  fi
}

# --- The desktop programs --------------------------------------------------------
for program in velorin plenwick; do
  exe=${!program}
  log=$program-sighup
  if launch_window "$log" "$program" 10 "$exe"; then
    kill -HUP "$pid"
    outcome_of "$pid" "$log" 5
  else
    outcome="no window came"
  fi
  expect "$program (desktop): SIGHUP" '^ends 0$'

  log=$program-close
  if launch_window "$log" "$program" 10 "$exe"; then
    timeout 5 wmctrl -i -c "$wid"
    outcome_of "$pid" "$log" 5
  else
    outcome="no window came"
  fi
  expect "$program (desktop): a close request" '^ends 0$'

  log=$program-destroyed
  if launch_window "$log" "$program" 10 "$exe"; then
    # XDestroyWindow from another client, as xdotool windowclose does.
    timeout 5 xdotool windowclose "$wid" >/dev/null 2>&1
    outcome_of "$pid" "$log" 5
  else
    outcome="no window came"
  fi
  expect "$program (desktop): the window destroyed by another client" '^ends 0$'

  log=$program-killed
  if launch_window "$log" "$program" 10 "$exe"; then
    # XKillClient: the server closes the program's connection and runs on.
    timeout 5 xkill -id "$wid" >/dev/null 2>&1
    outcome_of "$pid" "$log" 5
  else
    outcome="no window came"
  fi
  expect "$program (desktop): the client killed" "^ends 0: $program: .*killed.* while the display $DISPLAY still answers\$"
done

# Any key ends Plenwick, but not one that was down before its window had the
# focus: only once released and pressed again.
log=plenwick-held
timeout 5 xdotool keydown a >/dev/null 2>&1
if launch_window "$log" plenwick 10 "$plenwick" && focus_window "$wid"; then
  still_running 1
  if [ "$outcome" = "runs on" ]; then
    timeout 5 xdotool keyup a >/dev/null 2>&1
    still_running 1
    if [ "$outcome" = "runs on" ]; then
      timeout 5 xdotool key a >/dev/null 2>&1
      outcome_of "$pid" "$log" 5
    else
      outcome="$outcome, at the release"
    fi
  else
    outcome="$outcome, with the key still held"
  fi
else
  outcome="no focused window came"
fi
timeout 5 xdotool keyup a >/dev/null 2>&1
end_run "$pid"
expect "plenwick (desktop): a key held at focus, released, pressed" '^ends 0$'

# --- A saver in a window of its own -----------------------------------------------
# saver_own LOG: the saver in a window of its own, its pointer inside it and
# still; 1 when no window came.
saver_own() {
  log=$1
  launch_window "$log" velorin-saver 10 "$saver" || return 1
  timeout 5 xdotool mousemove --window "$wid" 20 20 >/dev/null 2>&1
  still_running 1
  [ "$outcome" = "runs on" ] || { outcome="$outcome, at the pointer's first sight"; return 1; }
}

saver_own saver-own-sighup && { kill -HUP "$pid"; outcome_of "$pid" "$log" 5; }
expect "velorin-saver (own window): SIGHUP" '^ends 0$'

saver_own saver-own-wheel && { timeout 5 xdotool click 4 >/dev/null 2>&1; outcome_of "$pid" "$log" 5; }
expect "velorin-saver (own window): a wheel turn" '^ends 0$'

saver_own saver-own-button && { timeout 5 xdotool click 1 >/dev/null 2>&1; outcome_of "$pid" "$log" 5; }
expect "velorin-saver (own window): a button" '^ends 0$'

saver_own saver-own-move && {
  timeout 5 xdotool mousemove --window "$wid" 40 20 >/dev/null 2>&1
  outcome_of "$pid" "$log" 5
}
expect "velorin-saver (own window): the pointer moved 20 px" '^ends 0$'

saver_own saver-own-key && {
  if focus_window "$wid"; then
    timeout 5 xdotool key a >/dev/null 2>&1
    outcome_of "$pid" "$log" 5
  else
    outcome="its window did not get the focus (${focus:-none} has it)"
  fi
}
expect "velorin-saver (own window): a key" '^ends 0$'

# Another client's window activated: the saver's window loses the focus.
saver_own saver-own-focus && {
  if focus_window "$wid"; then
    focus_elsewhere
    outcome_of "$pid" "$log" 5
    end_focus_taker
  else
    outcome="its window did not get the focus (${focus:-none} has it)"
  fi
}
expect "velorin-saver (own window): the focus lost" '^ends 0$'

saver_own saver-own-close && { timeout 5 wmctrl -i -c "$wid"; outcome_of "$pid" "$log" 5; }
expect "velorin-saver (own window): a close request" '^ends 0$'

saver_own saver-own-destroyed && {
  timeout 5 xdotool windowclose "$wid" >/dev/null 2>&1
  outcome_of "$pid" "$log" 5
}
expect "velorin-saver (own window): the window destroyed by another client" '^ends 0$'

saver_own saver-own-killed && { timeout 5 xkill -id "$wid" >/dev/null 2>&1; outcome_of "$pid" "$log" 5; }
expect "velorin-saver (own window): the client killed" \
  "^ends 0: velorin-saver: .*killed.* while the display $DISPLAY still answers\$"

# --- A saver in a host's window -----------------------------------------------------
# saver_hosted LOG NAME [SIZE [inputonly]]: a host window NAME (id in host_window) and the
# saver in it; pid its run.
saver_hosted() {
  log=$1
  host_window=$(host make "$2" root "${3:-200x150}+300+200" 404040 "${4:-}") || { outcome="the host made no window"; return 1; }
  launch "$log" "$saver" --window-id "$host_window"
}

saver_hosted hosted-sighup sighup && {
  still_running 1
  [ "$outcome" = "runs on" ] && { kill -HUP "$pid"; outcome_of "$pid" "$log" 5; }
}
expect "velorin-saver (host's window): SIGHUP" '^ends 0$'

saver_hosted hosted-wheel wheel && {
  still_running 1
  timeout 5 xdotool mousemove 350 250 click 4 click 1 >/dev/null 2>&1
  timeout 5 xdotool mousemove 450 300 >/dev/null 2>&1
  still_running 1
  end_run "$pid"
}
expect "velorin-saver (host's window): a wheel turn, a button, the pointer moved" '^runs on$'

saver_hosted hosted-resize resize && {
  still_running 1
  host resize resize 260x180 >/dev/null
  still_running 1
  end_run "$pid"
}
expect "velorin-saver (host's window): a resize" '^runs on$'

saver_hosted hosted-destroyed destroyed && {
  still_running 1
  host destroy destroyed >/dev/null
  outcome_of "$pid" "$log" 5
}
expect "velorin-saver (host's window): the window destroyed by another client" \
  "^ends 1: velorin-saver: the window $host_window is gone$"

# A host that ends its saver with a signal and destroys the window at once
# (xscreensaver on deactivation): both wait for the saver, stopped, and reach
# it together when it goes on.
saver_hosted hosted-signal-destroyed signal-destroyed && {
  still_running 1
  kill -STOP "$pid"
  kill -TERM "$pid"
  host destroy signal-destroyed >/dev/null
  kill -CONT "$pid"
  outcome_of "$pid" "$log" 5
}
expect "velorin-saver (host's window): the window destroyed with an end signal waiting" '^ends 0$'

# Destroyed between the saver's look at it and its XSelectInput: no event
# about it can come, only the error of the saver's own request.
log=hosted-gone-first
if host_window=$(host make gone-first root 200x150+300+200 404040); then
  launch "$log" env LD_PRELOAD="$gone_first" "$saver" --window-id "$host_window"
  outcome_of "$pid" "$log" 5
  # The preload's own line first.
  [[ $outcome == "ends 1: window_gone_first: destroyed $host_window (and 1 more lines)" ]] &&
    outcome="ends 1: $(sed -n 2p "$artifacts/$log.err")"
fi
expect "velorin-saver (host's window): the window destroyed before its events were selected" \
  "^ends 1: velorin-saver: the window $host_window is gone$"

saver_hosted hosted-input-only input-only 200x150 inputonly && outcome_of "$pid" "$log" 5
expect "velorin-saver (host's window): an InputOnly window" \
  "^ends 1: velorin-saver: cannot draw into the window: $host_window is an input-only window"

# Four bytes a pixel of 32767x32767 is 4 GiB: more than 1.5 GiB of address space holds.
log=hosted-no-memory
if host_window=$(host make no-memory root 32767x32767+0+0 404040); then
  launch "$log" bash -c 'ulimit -v 1572864 && exec "$@"' - "$saver" --window-id "$host_window"
  outcome_of "$pid" "$log" 20
fi
expect "velorin-saver (host's window): memory refused" \
  '^ends 1: velorin-saver: cannot make an image of 32767x32767 pixels \(out of memory\)$'

finish
