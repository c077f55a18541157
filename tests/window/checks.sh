# shellcheck shell=bash
# What the window tests share: the ok/not ok checks, bounded waits, runs of a
# program ended by their PIDs, window properties and pixel counts.
#
#   source tests/window/xsession.sh
#   source tests/window/checks.sh
#   require_commands xdotool xprop ...; make_artifacts NAME
#
# Each check prints one "ok - ..." or "not ok - ..." line; finish prints the
# plan line and exits 1 if any check failed. make_artifacts sets artifacts,
# which launch and finish use; wait_maximized reads the caller's screen_w and
# screen_h.

# --- Setting up -------------------------------------------------------------

# require_commands CMD...: exit 2, naming the first one missing, unless every CMD is installed.
require_commands() {
  local cmd
  for cmd in "$@"; do
    command -v "$cmd" >/dev/null ||
      { echo "$0: $cmd is not installed; bash tools/install-deps --test installs it" >&2; exit 2; }
  done
}

# make_artifacts NAME: artifacts := $WINDOW_TEST_ARTIFACTS (made if needed), else a fresh NAME.XXXXXX temporary folder; exit 2 on failure.
make_artifacts() {
  if [ -n "${WINDOW_TEST_ARTIFACTS:-}" ]; then
    artifacts=$WINDOW_TEST_ARTIFACTS
    mkdir -p "$artifacts" || exit 2
  else
    artifacts=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 2
  fi
}

# --- Checks -----------------------------------------------------------------

checks=0
failures=0
# ok NAME: count a check that passed and print its line.
ok() { checks=$((checks + 1)); echo "ok - $1"; }
# not_ok NAME: count a check that failed and print its line.
not_ok() { checks=$((checks + 1)); failures=$((failures + 1)); echo "not ok - $1"; }
# verdict NAME SEEN: ok when the command just before it succeeded, else not ok showing the value SEEN.
verdict() {
  local rc=$?
  if [ "$rc" -eq 0 ]; then ok "$1"; else not_ok "$1 (saw: $2)"; fi
}
# alive NAME PID: a check that the run is still there.
alive() {
  kill -0 "$2" 2>/dev/null
  verdict "$1" "process gone"
}
# finish: print the plan line and where the artifacts are; exit 1 if a check failed, else 0.
finish() {
  echo "1..$checks"
  echo "# screenshots and logs in $artifacts"
  [ "$failures" -eq 0 ] || { echo "# $failures of $checks checks failed"; exit 1; }
  exit 0
}

# --- Runs of a program ------------------------------------------------------

# wait_gone PID SECONDS: 0 when the process ended within the time (SECONDS*10 looks, 0.1 s apart).
wait_gone() {
  local pid=$1 i
  for ((i = 0; i < $2 * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# The PID of every run launch started, for a cleanup that ends them all.
started=
# launch LOG CMD...: start CMD in the background, output in $artifacts/LOG.out and LOG.err; pid := its PID (CMD should exec the program, as env does).
launch() {
  local log=$1
  shift
  "$@" >"$artifacts/$log.out" 2>"$artifacts/$log.err" &
  pid=$!
  started="$started $pid"
}

# ended_status PID SECONDS: status := the run's exit status if it ends in time, else a text saying not (and return 1). Never in $(...).
ended_status() {
  if wait_gone "$1" "$2"; then
    wait "$1"
    status=$?
  else
    # shellcheck disable=SC2034  # read by the caller
    status="still running after $2 s"
    return 1
  fi
}

# closed_status PID WINDOW SECONDS: sends the window manager's close command
# (WM_DELETE_WINDOW) to WINDOW and sets status as ended_status does, or to why
# the close could not be tried (the run had already ended, wmctrl failed).
closed_status() {
  if ! kill -0 "$1" 2>/dev/null; then
    status="it had ended before the close command"
  elif ! timeout 5 wmctrl -i -c "$2"; then
    status="wmctrl could not close window $2"
  else
    ended_status "$1" "$3"
  fi
}

# end_run PID: if the run is still there, SIGTERM it (SIGKILL after 2 s); then reap it.
end_run() {
  [ -n "$1" ] || return 0
  if kill -0 "$1" 2>/dev/null; then
    kill "$1" 2>/dev/null
    wait_gone "$1" 2 || kill -KILL "$1" 2>/dev/null
  fi
  wait "$1" 2>/dev/null
  return 0
}

# kill_now PID: SIGKILL the run and reap it.
kill_now() {
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# absent_display: print ":N" for a display number no X server answers on (nothing if all tried answer).
absent_display() {
  local n
  for n in 65123 64987 63011; do
    if ! timeout 3 xprop -display ":$n" -root >/dev/null 2>&1; then echo ":$n"; return; fi
  done
}

# --- Windows ----------------------------------------------------------------

# prop WINDOW NAME: the property's value as xprop prints it after " = ".
prop() { xprop -id "$1" -notype "$2" 2>/dev/null | sed -n 's/^[^=]* = //p'; }

# geometry WINDOW: "x y width height" of the client area, absolute.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print x, y, w, h }'
}

# screen_size: "width height" of the screen.
screen_size() { xwininfo -root | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w, h }'; }

# wait_geometry WINDOW "X Y W H" SECONDS: 0 once the window has that geometry; leaves the last one seen in geo.
wait_geometry() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    geo=$(geometry "$1")
    [ "$geo" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# wait_maximized WINDOW SECONDS: 0 once the window spans screen_w and reaches down to screen_h; leaves the last geometry seen in geo.
wait_maximized() {
  local i y w h
  for ((i = 0; i < $2 * 10; i++)); do
    geo=$(geometry "$1")
    read -r _ y w h <<<"$geo"
    # shellcheck disable=SC2154  # screen_w and screen_h are the caller's
    [ "$w" = "$screen_w" ] && [ $((y + h)) = "$screen_h" ] && return 0
    sleep 0.1
  done
  return 1
}

# outer_of WINDOW: "x y width height" of the window with its frame, from
# _NET_FRAME_EXTENTS (left, right, top, bottom).
outer_of() {
  local x y w h l r t b
  read -r x y w h < <(geometry "$1")
  IFS=', ' read -r l r t b < <(prop "$1" _NET_FRAME_EXTENTS)
  echo $((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))
}
# work_area: "x y width height" of _NET_WORKAREA (the first desktop's).
work_area() { xprop -root -notype _NET_WORKAREA | sed -n 's/^[^=]* = //p' | awk -F', ' '{ print $1, $2, $3, $4 }'; }
# wait_outer WINDOW "X Y W H" SECONDS: 0 once the outer rectangle is that; leaves the last one in outer.
wait_outer() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    outer=$(outer_of "$1")
    [ "$outer" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# focus_window WINDOW: activate and focus it (up to 5 s each); 0 when it has the focus; focus := the focused window.
focus_window() {
  timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1
  timeout 5 xdotool windowfocus --sync "$1" >/dev/null 2>&1
  focus=$(timeout 3 xdotool getwindowfocus 2>/dev/null)
  [ "$focus" = "$1" ]
}

# --- Screenshots ------------------------------------------------------------

# screenshot FILE: the whole screen into FILE, then a "# screenshot FILE" line.
screenshot() {
  import -window root "$1"
  echo "# screenshot $1"
}

# lit IMAGE CROP: "<pixels not black> <of those, pixels not grey>" in CROP; "0 0" when there is no IMAGE.
lit() {
  [ -f "$1" ] || { echo 0 0; return; }
  convert "$1" -crop "$2" +repage -depth 8 -format %c histogram:info:- | awk '
    { n = $1 + 0; hex = ""; for (i = 2; i <= NF; i++) if ($i ~ /^#/) hex = substr($i, 2, 6) }
    hex != "000000" { lit += n; if (substr(hex, 1, 2) != substr(hex, 3, 2) || substr(hex, 3, 2) != substr(hex, 5, 2)) tint += n }
    END { print lit + 0, tint + 0 }'
}
