# shellcheck shell=bash
# Bounded waits, and runs of a program that are ended only by their PIDs.
#
#   source tests/harness/runs.sh
#   launch LOG CMD...                      # pid := its PID; output in $artifacts/LOG.out, .err
#   ended_status "$pid" 3                  # status := its exit status, or why not
#   end_run "$pid"                         # SIGTERM, SIGKILL after 2 s, reaped
#   wait_until 10 some_test ARGS...        # 0 once some_test succeeds, within 10 s
#
# Every deadline is on the wall clock: a busy machine stretches the sleeps,
# not the time a wait allows. Sourcing this file again keeps what it knows.

# now_us: microseconds on the wall clock, without a fork.
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }

# wait_until SECONDS COMMAND...: 0 once COMMAND succeeds, tried at once and
# then every 0.1 s until SECONDS have passed; 1 if it never did.
wait_until() {
  local deadline=$(($(now_us) + $1 * 1000000))
  shift
  while :; do
    "$@" && return 0
    [ "$(now_us)" -gt "$deadline" ] && return 1
    sleep 0.1
  done
}

# wait_gone_until PID DEADLINE: 0 when the process (not necessarily ours) is
# gone before the wall clock passes DEADLINE (microseconds).
wait_gone_until() {
  while kill -0 "$1" 2>/dev/null; do
    [ "$(now_us)" -gt "$2" ] && { kill -0 "$1" 2>/dev/null || return 0; return 1; }
    sleep 0.02
  done
  return 0
}

# wait_gone PID SECONDS: 0 when the process ended within the time.
wait_gone() { wait_gone_until "$1" $(($(now_us) + $2 * 1000000)); }

# The PIDs of the runs launch started and nothing has reaped yet, for
# end_runs at exit. A PID leaves the list once it is reaped, as only then
# can the system give it to another process.
started=${started:-}
_forget() { started=$(tr ' ' '\n' <<<"$started" | grep -vx -- "$1" | tr '\n' ' '); }

# launch LOG CMD...: start CMD in the background, output in $artifacts/LOG.out and LOG.err; pid := its PID (CMD should exec the program, as env does).
launch() {
  local log=$1
  shift
  # shellcheck disable=SC2154  # artifacts is the caller's (make_artifacts)
  "$@" >"$artifacts/$log.out" 2>"$artifacts/$log.err" &
  pid=$!
  started="$started $pid"
}

# ended_status PID SECONDS: status := the run's exit status if it ends in time, else a text saying not (and return 1). Never in $(...).
ended_status() {
  if wait_gone "$1" "$2"; then
    wait "$1"
    status=$?
    _forget "$1"
  else
    # shellcheck disable=SC2034  # read by the caller
    status="still running after $2 s"
    return 1
  fi
}

# signalled_status PID SIGNAL SECONDS: send SIGNAL to the run and set status
# as ended_status does, or to why it could not be sent.
signalled_status() {
  if ! kill -0 "$1" 2>/dev/null; then
    # shellcheck disable=SC2034  # read by the caller
    status="it had ended before SIG$2"
  else
    kill -"$2" "$1"
    ended_status "$1" "$3"
  fi
}

# end_runs PID...: SIGTERM those still there, SIGKILL any left 2 s later; reap them all.
end_runs() {
  local p
  for p in "$@"; do kill "$p" 2>/dev/null; done
  for p in "$@"; do
    wait_gone "$p" 2 || kill -KILL "$p" 2>/dev/null
    wait "$p" 2>/dev/null
    _forget "$p"
  done
  return 0
}
# end_run PID: end_runs for one run; nothing when PID is empty.
end_run() { [ -z "$1" ] || end_runs "$1"; }

# kill_now PID: SIGKILL the run and reap it.
kill_now() {
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  _forget "$1"
}

# alive NAME PID: a check (tap.sh) that the run is still there.
alive() {
  kill -0 "$2" 2>/dev/null
  verdict "$1" "process gone"
}

# one_line FILE TEXT: 0 when FILE holds exactly one line and it contains TEXT.
one_line() {
  [ "$(wc -l <"$1")" -eq 1 ] && grep -qF -- "$2" "$1"
}

# show_stderr LOG: what the run LOG wrote on stderr, as "# LOG stderr: " lines.
show_stderr() {
  [ -s "$artifacts/$1.err" ] && sed "s/^/# $1 stderr: /" "$artifacts/$1.err" | head -n 20
  return 0
}
