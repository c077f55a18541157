#!/usr/bin/env bash
# The screen savers under the xscreensaver daemon itself, on a private Xvfb
# with two screens (two monitors: the daemon makes one window and starts one
# saver process on each). A ~/.xscreensaver of the test's own lists both
# savers as a user adds them; `xscreensaver-command -select N` must bring the
# saver's picture over both whole screens within 3 s, `-deactivate` must end
# both saver processes within 3 s, and the daemon must log nothing meanwhile.
#
#   tests/desktop/saver_daemon_test.sh VELORIN_SAVER PLENWICK_SAVER
#
# The daemon runs as the desktop's user would: as root, the test runs it as
# nobody with a HOME of its own (xscreensaver 6.06 runs as root, but then
# disallows unlocking, which is no session's setting). Prints one "ok - ..."
# or "not ok - ..." line per check, the measured times as "# ..." lines, and
# a plan line; exits 1 if any check failed. Screenshots and logs are kept in
# $WINDOW_TEST_ARTIFACTS (created if needed), else in a temporary folder.

set -u

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $0 <velorin-saver> <plenwick-saver>" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"
# shellcheck source-path=SCRIPTDIR source=saver_fixtures.sh
source "$here/saver_fixtures.sh"

require_commands Xvfb xscreensaver xscreensaver-command xsetroot xhost import convert compare setpriv
make_artifacts saver-daemon

savers=$(mktemp -d "${TMPDIR:-/tmp}/saver-bin.XXXXXX") || exit 2
at_exit rm -rf "$savers"
prepare_saver_daemon "$savers" "$1" "$2" || exit 2

# Two screens of 640x480 on one server. The server must not reset when its
# last client leaves, or the roots' colours set below would go with it.
Xvfb() { exec Xvfb "$@" -screen 1 640x480x24 -noreset; }
start_bare_xvfb 640x480 || exit 1
unset -f Xvfb
display=$BARE_XVFB_DISPLAY
export DISPLAY=$display.0
screens=("$display.0" "$display.1")
# A desktop colour no saver draws: any pixel of it left is uncovered.
for screen in "${screens[@]}"; do xsetroot -display "$screen" -solid '#505050'; done

# environment_of PID NAME: the value of NAME in the process's environment.
environment_of() { tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed -n "s/^$2=//p"; }

# _desktop_shows NAME: 0 when a screenshot of the first screen (NAME.png) is all desktop.
# shellcheck disable=SC2317  # called through wait_until
_desktop_shows() {
  snap "$1" "${screens[0]}"
  [ "$(unpainted "$shot" 640x480+0+0)" = $((640 * 480)) ]
}

start_saver_daemon "$savers" "$display"
verdict "the xscreensaver daemon runs on $display" "$(cat "$artifacts/daemon.err")"
# What the daemon says as it starts, about a system with no session bus and
# an unprivileged user, is not about the savers; anything after it is.
sleep 0.5
log_start=$(wc -l <"$artifacts/daemon.err")

number=0
for program in velorin plenwick; do
  number=$((number + 1))
  kind=$(kind_of "$program")
  asked=$(now_us)
  timeout 5 xscreensaver-command -select "$number" >/dev/null 2>&1

  # Both screens covered by the picture: no desktop colour left anywhere and
  # the picture in every quarter of each screen.
  covered=
  while [ "$(now_us)" -lt $((asked + 3000000)) ]; do
    covered=yes
    for s in 0 1; do
      snap "$program-daemon-screen$s" "${screens[$s]}"
      if ! { [ "$(unpainted "$shot" 640x480+0+0)" = 0 ] && has_picture "$shot" 640x480+0+0 "$kind" &&
        quarters_lit "$shot" 640x480+0+0; }; then
        covered=
        break
      fi
    done
    [ -n "$covered" ] && break
    sleep 0.1
  done
  took=$(( ($(now_us) - asked) / 1000 ))
  [ -n "$covered" ]
  verdict "$program: -select $number shows its $kind over both whole screens within 3 s" "not covered after $took ms"
  echo "# $program: pictures over both screens $took ms after -select; $artifacts/$program-daemon-screen0.png"

  mapfile -t pids < <(savers_of "$program")
  windows=$(for p in "${pids[@]}"; do environment_of "$p" XSCREENSAVER_WINDOW; done | sort -u | wc -l)
  displays=$(for p in "${pids[@]}"; do environment_of "$p" DISPLAY; done | sort | tr '\n' ' ')
  [ "${#pids[@]}" = 2 ] && [ "$windows" = 2 ] && [ "$displays" = "${screens[0]} ${screens[1]} " ]
  verdict "$program: one saver process per screen, each in its own window" "${#pids[@]} processes, $windows windows, displays $displays"

  sleep 0.5
  for s in 0 1; do
    snap "$program-daemon-screen$s-later" "${screens[$s]}"
    moved=$(changed "$artifacts/$program-daemon-screen$s.png" "$shot")
    [ "$moved" -gt 0 ] 2>/dev/null
    verdict "$program: the picture on screen $s moves" "$moved pixels changed in 0.5 s"
  done
  if [ "$program" = plenwick ]; then
    apart=$(changed "$artifacts/$program-daemon-screen0-later.png" "$artifacts/$program-daemon-screen1-later.png")
    [ "$apart" -gt 0 ] 2>/dev/null
    verdict "$program: each screen has its own picture" "$apart pixels differ"
  fi

  asked=$(now_us)
  timeout 5 xscreensaver-command -deactivate >/dev/null 2>&1
  gone=yes
  for p in "${pids[@]}"; do wait_gone_until "$p" "$((asked + 3000000))" || gone=; done
  took=$(( ($(now_us) - asked) / 1000 ))
  [ -n "$gone" ] && [ "${#pids[@]}" -gt 0 ]
  verdict "$program: -deactivate ends its saver processes within 3 s" "still running after $took ms"
  echo "# $program: saver processes gone $took ms after -deactivate"

  # The desktop is back.
  wait_until 3 _desktop_shows "$program-daemon-after"
  verdict "$program: the desktop shows again after -deactivate" "$(unpainted "$shot" 640x480+0+0) desktop pixels"
  complaints=$(tail -n +"$((log_start + 1))" "$artifacts/daemon.err")
  [ -z "$complaints" ]
  verdict "$program: the daemon logs nothing while running and ending it" "$complaints"
  log_start=$(wc -l <"$artifacts/daemon.err")
done

finish
