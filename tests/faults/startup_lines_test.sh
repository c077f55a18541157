#!/usr/bin/env bash
# Every way of not reaching a display ends both programs and both savers
# (each in a window of its own) with status 1 and exactly one line on
# stderr, naming the real cause: nothing named, no server at the name, a
# name that is none, a server that refuses the client, no runtime folder, a
# name too long; the user's text escaped (no control character reaches the
# terminal) and cut. Libraries' own messages (libxcb's reason for a refusal,
# libwayland's complaint about XDG_RUNTIME_DIR) stay off stderr.
#
#   tests/faults/startup_lines_test.sh VELORIN PLENWICK VELORIN_SAVER PLENWICK_SAVER
#
# Each program runs with only the variables of its row (env -i), so the
# desktop the test runs in is out of its reach.

set -u

if [ $# -ne 4 ] || [ ! -x "$1" ] || [ ! -x "$2" ] || [ ! -x "$3" ] || [ ! -x "$4" ]; then
  echo "usage: $0 <velorin> <plenwick> <velorin-saver> <plenwick-saver>" >&2
  exit 2
fi
declare -A program=([velorin]=$1 [plenwick]=$2 [velorin-saver]=$3 [plenwick-saver]=$4)
names=(velorin plenwick velorin-saver plenwick-saver)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"

require_commands Xvfb xauth mcookie python3
make_artifacts startup-lines

# The servers and folders the rows name.
absent=$(absent_display)
[ -n "$absent" ] || { not_ok "a display number no X server answers on"; finish; }
folder=$(mktemp -d "${TMPDIR:-/tmp}/startup-lines.XXXXXX")
at_exit rm -rf "$folder"
mkdir -m 700 "$folder/runtime"
# A socket left behind by a compositor that ended: connecting is refused.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$folder/runtime/wayland-stale"
# An X server that wants a cookie the client does not have.
xauth -q -f "$folder/server.auth" add :0 . "$(mcookie)" 2>/dev/null
XVFB_ARGS="-auth $folder/server.auth" start_bare_xvfb 320x240 || { not_ok "an Xvfb that asks for a cookie starts"; finish; }
at_exit stop_bare_xvfb
refusing=$BARE_XVFB_DISPLAY
long=$(printf 'x%.0s' {1..5000})

# row TAG PATTERN NAME=VALUE...: each program, with only these variables,
# ends with status 1 and one line "<program>: cannot open a display: ..."
# matching PATTERN (grep -E, on the line as printed), with no control
# character in it and at most 400 bytes long.
row() {
  local tag=$1 pattern=$2 name log lines line
  shift 2
  for name in "${names[@]}"; do
    log="$tag-$name"
    launch "$log" env -i PATH="$PATH" "$@" "${program[$name]}"
    ended_status "$pid" 5 || end_run "$pid"
    lines=$(tr -cd '\n' <"$artifacts/$log.err" | wc -c)
    line=$(head -n 1 "$artifacts/$log.err")
    [ "$status" = 1 ] && [ "$lines" = 1 ] && [ "$(wc -c <"$artifacts/$log.err")" -le 400 ] &&
      ! LC_ALL=C grep -q '[[:cntrl:]]' <<<"$line" && [[ $line == "$name: cannot open a display: "* ]] &&
      grep -Eq -- "$pattern" <<<"$line"
    verdict "$tag: $name ends with status 1 and one line matching /$pattern/" \
      "status $status, $lines lines: $(head -c 400 "$artifacts/$log.err" | cat -v | tr '\n' '|')"
  done
  echo "# $tag: ${line:-nothing said}" | cat -v
}

# tag                     pattern                                                  variables
row nothing-named         'neither DISPLAY nor WAYLAND_DISPLAY is set$'
row no-x-server           "no X server answers at DISPLAY='$absent'\$"              DISPLAY="$absent"
row not-an-x-name         "DISPLAY='garbage' is not an X display name"              DISPLAY=garbage
row x-name-with-controls  "DISPLAY=':9\\\\n\\\\x1b\\[31m' is not an X display name" DISPLAY=$':9\n\e[31m'
row x-name-too-long       "DISPLAY='x{64}\\.\\.\\.' \\(5000 characters\\)"            DISPLAY="$long"
row x-server-refuses      "the X server at DISPLAY='$refusing' refused the connection: Authorization required" \
  DISPLAY="$refusing" XAUTHORITY=/nonexistent
row no-runtime-folder     "XDG_RUNTIME_DIR is not set, so WAYLAND_DISPLAY='wayland-0' names no socket" \
  WAYLAND_DISPLAY=wayland-0
row runtime-folder-absent "the runtime folder XDG_RUNTIME_DIR='$folder/none' does not exist" \
  WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR="$folder/none"
row no-compositor         "no Wayland compositor at WAYLAND_DISPLAY='wayland-9': there is no socket" \
  WAYLAND_DISPLAY=wayland-9 XDG_RUNTIME_DIR="$folder/runtime"
row compositor-gone       "WAYLAND_DISPLAY='wayland-stale': .* refuses the connection" \
  WAYLAND_DISPLAY=wayland-stale XDG_RUNTIME_DIR="$folder/runtime"
row wayland-name-controls "WAYLAND_DISPLAY='a\\\\nb\\\\x07'" \
  WAYLAND_DISPLAY=$'a\nb\a' XDG_RUNTIME_DIR="$folder/runtime"
row wayland-name-too-long "WAYLAND_DISPLAY='x{64}\\.\\.\\.' \\(5000 characters\\) is too long" \
  WAYLAND_DISPLAY="$long" XDG_RUNTIME_DIR="$folder/runtime"
# Both named, neither there: both causes, in the one line, whichever was tried first.
x_cause="no X server answers at DISPLAY='$absent'"
wl_cause="no Wayland compositor at WAYLAND_DISPLAY='wayland-9': there is no socket '[^']*'"
row neither-answers       "($x_cause; $wl_cause|$wl_cause; $x_cause)\$" \
  DISPLAY="$absent" WAYLAND_DISPLAY=wayland-9 XDG_RUNTIME_DIR="$folder/runtime"
finish
