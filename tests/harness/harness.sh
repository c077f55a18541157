# shellcheck shell=bash
# The shell harness of the window tests, in one line:
#
#   here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
#   source "$here/../harness/harness.sh"
#
# loads every part and sets the EXIT trap that ends what the test started:
#   tap.sh              ok / not ok lines, the plan line, artifacts folder
#   runs.sh             bounded waits; runs of a program, ended by their PIDs
#   xsession.sh         a private Xvfb with openbox or metacity; bare Xvfb
#   wayland_session.sh  a private sway (and seatless weston)
#   x_windows.sh        window properties, geometry, finding a run's window
#   pixels.sh           screenshots and pixel counts
# A test adds its own steps for the exit with at_exit.

_harness=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR/.. source=harness/tap.sh
source "$_harness/tap.sh"
# shellcheck source-path=SCRIPTDIR/.. source=harness/runs.sh
source "$_harness/runs.sh"
# shellcheck source-path=SCRIPTDIR/.. source=harness/xsession.sh
source "$_harness/xsession.sh"
# shellcheck source-path=SCRIPTDIR/.. source=harness/wayland_session.sh
source "$_harness/wayland_session.sh"
# shellcheck source-path=SCRIPTDIR/.. source=harness/x_windows.sh
source "$_harness/x_windows.sh"
# shellcheck source-path=SCRIPTDIR/.. source=harness/pixels.sh
source "$_harness/pixels.sh"

# Steps a test adds for the exit, run after its runs have ended and before
# the sessions stop.
exit_steps=()
# at_exit COMMAND...: run COMMAND at exit.
at_exit() { exit_steps+=("$(printf '%q ' "$@")"); }

# shellcheck disable=SC2317  # called from the EXIT trap
_harness_exit() {
  local step
  # shellcheck disable=SC2086  # one PID a word
  end_runs $started
  for step in "${exit_steps[@]}"; do eval "$step"; done
  stop_wayland_session
  stop_bare_xvfb
  stop_xsession
}
trap _harness_exit EXIT
