# shellcheck shell=bash
# What the screen-saver tests have beside the harness: a stand-in host that
# makes windows as a saver's host does (tests/desktop/stand_in_host.cpp), and
# the xscreensaver daemon set up with both savers.
#
#   source tests/harness/harness.sh; source tests/desktop/saver_fixtures.sh
#   stand_in=PATH; start_host; id=$(host make preview root 160x120+0+0 none)
#
# A test that starts the host ends it with at_exit stop_host.

# desktop_saver_arguments ARGS...: the command line of a test of a desktop's
# own saver host (MATE's, Xfce's), BUILD_DIR FRAME_MATCH, into build and
# matcher (else the usage, exit 2), with the screen's size the test runs at
# and the programs whose savers it tries.
desktop_saver_arguments() {
  if [ $# -ne 2 ] || [ ! -d "$1" ] || [ ! -x "$2" ]; then
    echo "usage: $0 <build-dir> <frame_match>" >&2
    exit 2
  fi
  build=$1
  matcher=$2
  width=640 height=480
  programs=(velorin plenwick)
}

# --- The stand-in host ------------------------------------------------------------

HOST_PID=
# start_host: start the stand-in on $DISPLAY (the caller's stand_in is its path).
start_host() {
  # shellcheck disable=SC2154  # stand_in is the caller's
  coproc HOST { exec "$stand_in"; }
  # shellcheck disable=SC2034  # HOST_PID is set by coproc
  [ -n "${HOST_PID:-}" ] || { echo "start_host: the stand-in host did not start" >&2; return 1; }
}
# host COMMAND...: one command to the stand-in; prints its answer, 1 when it is an error or none.
host() {
  local answer
  [ -n "${HOST[1]:-}" ] || { echo "host: the stand-in host has ended" >&2; return 1; }
  echo "$*" >&"${HOST[1]}" || return 1
  IFS= read -r -t 5 answer <&"${HOST[0]}" || { echo "host: no answer to '$*'" >&2; return 1; }
  [[ $answer == error:* ]] && { echo "host: $answer" >&2; return 1; }
  echo "$answer"
}
# stop_host: close the stand-in's input, which ends it and its windows.
stop_host() {
  [ -n "${HOST_PID:-}" ] || return 0
  local pid=$HOST_PID
  # Bash drops HOST once the stand-in has ended by itself.
  local fd=${HOST[1]:-}
  [ -n "$fd" ] && exec {fd}>&-
  wait_gone "$pid" 2 || kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  HOST_PID=
}

# --- The xscreensaver daemon ------------------------------------------------------

# prepare_saver_daemon DIR VELORIN_SAVER PLENWICK_SAVER: DIR (made, mode 755)
# gets both savers under their installed names and DIR/home a ~/.xscreensaver
# that lists them as a user adds them (-select 1 is velorin, 2 plenwick),
# with no fading or locking. As root the daemon is to run as nobody, so
# daemon_user := the command prefix that does that (empty otherwise).
daemon_user=()
prepare_saver_daemon() {
  mkdir -p "$1/home" && chmod 755 "$1" || return 1
  install -m 755 "$2" "$1/velorin-saver" && install -m 755 "$3" "$1/plenwick-saver" || return 1
  cat >"$1/home/.xscreensaver" <<'EOF'
mode: one
selected: 0
timeout: 1:00:00
lock: False
fade: False
unfade: False
splash: False
programs: \
  "Velorin" velorin-saver --root \n\
  "Plenwick" plenwick-saver --root \n
EOF
  if [ "$(id -u)" = 0 ]; then
    chown -R nobody "$1/home"
    daemon_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
}

# start_saver_daemon DIR DISPLAY: the daemon on DISPLAY (":N") with DIR's
# home and savers, its output in $artifacts/daemon.out and .err; daemon := its
# PID. 0 once xscreensaver-command reaches it (up to 5 s). The daemon's user
# must be let onto the display (xhost +local:) when it is not ours.
start_saver_daemon() {
  [ -n "${daemon_user[*]}" ] && DISPLAY=$2 xhost +local: >/dev/null
  launch daemon "${daemon_user[@]}" env HOME="$1/home" PATH="$1:$PATH" DISPLAY="$2" xscreensaver -no-splash
  daemon=$pid
  local i
  for ((i = 0; i < 50; i++)); do
    DISPLAY=$2 timeout 2 xscreensaver-command -version >/dev/null 2>&1 && return 0
    kill -0 "$daemon" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# savers_of PROGRAM: the PIDs of the daemon's saver processes of PROGRAM
# (its descendants of that name).
savers_of() {
  ps -eo pid=,ppid=,comm= | awk -v root="$daemon" -v name="$1-saver" '
    { parent[$1] = $2; comm[$1] = $3 }
    END { for (p in comm) { if (comm[p] != name) continue
            for (q = parent[p]; q > 1; q = parent[q]) if (q == root) { print p; break } } }' | sort -n
}

# --- The program's own pixels -----------------------------------------------------

# frame_matches PROGRAM NAME CROP PID SHOWN_US: 0 when the screen's CROP
# (WxH+X+Y) is one of the memory backend's frames of PROGRAM at WxH, as
# tests/desktop/frame_match.cpp finds it (the caller's matcher is its path).
# PID is the saver's process and SHOWN_US (now_us) a time by which its picture
# was seen: its start and that bound Plenwick's clock seed. A screenshot
# taken while a frame is being shown may fall between two, so up to 4 are
# taken (NAME.png). answer := the matcher's answer, "tick N" or "tick N seed
# S"; control := its answer for the same screenshot against frames drawn 2
# pixels wider and higher, "none" when none matches, as it must.
frame_matches() {
  local program=$1 name=$2 crop=$3 saver=$4 shown_ns=$(($5 * 1000)) size rgb try until_ns larger
  size=${crop%%+*}
  larger=$((${size%x*} + 2))x$((${size#*x} + 2))
  rgb=$artifacts/$name.rgb
  answer="" control=""
  for ((try = 0; try < 4; try++)); do
    snap "$name"
    until_ns=$(($(now_us) * 1000))
    convert "$shot" -crop "$crop" +repage -depth 8 "rgb:$rgb" || return 1
    # shellcheck disable=SC2154  # matcher is the caller's
    if [ "$program" = plenwick ]; then
      answer=$("$matcher" plenwick "${size%x*}" "${size#*x}" "$rgb" --pid "$saver" --shown-by "$shown_ns" --until "$until_ns") && break
    else
      answer=$("$matcher" velorin "${size%x*}" "${size#*x}" "$rgb") && break
    fi
  done
  [[ $answer == "tick "* ]] || return 1
  if [ "$program" = plenwick ]; then
    control=$("$matcher" plenwick "${size%x*}" "${size#*x}" "$rgb" --seed "${answer##* }" --drawn-at "$larger")
  else
    control=$("$matcher" velorin "${size%x*}" "${size#*x}" "$rgb" --drawn-at "$larger")
  fi
  [ "$control" = none ]
}

# --- A desktop's own screen saver (mate-screensaver, xfce4-screensaver) -----------
# Both hosts are driven alike: a command line tool (host_command:
# mate-screensaver-command, xfce4-screensaver-command) asks it to activate
# and deactivate, it starts `PROGRAM-saver --root` in a window it made over
# the screen, and its debug log shows what it did. xfce4-screensaver is a
# port of mate-screensaver and logs the same way. The caller sets
# host_command and host_name (which names the screenshots), and $width,
# $height, $saver_dir and $artifacts as the other saver tests do.

# The package's folders the host reads, with ours put in place only in the
# test's own mount namespace: mount_over FOLDER SOURCE puts SOURCE's files in
# place of FOLDER's, unmount_all undoes them, the latest first.
mounted=()
mount_over() {
  mount --bind "$2" "$1" && mounted=("$1" "${mounted[@]}")
}
unmount_all() {
  local folder
  for folder in "${mounted[@]}"; do umount "$folder"; done
  mounted=()
}

host_command=
host_name=
desktop_host_pid=
log_start=0
# _desktop_host_answers: 0 once the host answers on the session bus.
_desktop_host_answers() { timeout 2 "$host_command" --query >/dev/null 2>&1; }
# start_desktop_host LOG COMMAND...: the host with its debug log in
# $artifacts/LOG.err; desktop_host_pid := its PID, log_start := the log's
# lines once it is up. What it says as it starts (no system bus, no session
# manager here) is not about the savers; what follows is.
start_desktop_host() {
  local log=$1
  shift
  launch "$log" "$@"
  desktop_host_pid=$pid
  wait_until 5 _desktop_host_answers || return 1
  sleep 0.5
  log_start=$(wc -l <"$artifacts/$log.err")
}
# host_log LOG: what the host logged since log_start.
host_log() { tail -n +"$((log_start + 1))" "$artifacts/$1.err"; }
# The lines of the debug log that are complaints: GLib's warnings and
# criticals, a command it could not start or that wrote on stderr (the log
# shows a saver's output as "command output"), a saver that ended with a
# status other than 0 ("Wait on child process failed"), and a saver that
# ended before the host stopped it ("Job died" comes before "stopping job").
complaints() {
  grep -E 'WARNING|CRITICAL|Could not|command output|command error|failed' <<<"$1"
  awk '/stopping job/ { exit } /Job died/ { print "ended by itself: " $0 }' <<<"$1"
}
# saver_of PROGRAM: the PID of the host's saver process of PROGRAM, if any.
saver_of() { pgrep -P "$desktop_host_pid" -x "$1-saver"; }
# environment_of PID NAME: the value of NAME in the process's environment.
environment_of() { tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed -n "s/^$2=//p"; }

# _covered PROGRAM: 0 once the saver runs and a screenshot
# (PROGRAM-HOST_NAME.png) shows its picture in every quarter of the screen;
# saver := its PID, shot_at := when the screenshot was taken.
_covered() {
  saver=$(saver_of "$1")
  [ -n "$saver" ] || return 1
  snap "$1-$host_name"
  shot_at=$(now_us)
  has_picture "$shot" "${width}x$height+0+0" "$(kind_of "$1")" && quarters_lit "$shot" "${width}x$height+0+0"
}

# shown_and_ended_by_host PROGRAM LOG: with the host running (its log
# $artifacts/LOG.err) and PROGRAM's saver chosen in its settings, the checks
# of one activation: --activate shows the picture over the whole screen
# within 3 s, in the host's window that covers it, as
# `$saver_dir/PROGRAM-saver --root`, exactly one of the memory backend's
# frames at the screen's size; --deactivate ends it within 3 s; the host's
# log names the job's command (names_job PROGRAM LOG_TEXT, the caller's) and
# holds no complaint. log_start then moves past what was logged.
shown_and_ended_by_host() {
  local program=$1 log=$2 kind asked covered window geometry gone took logged found
  kind=$(kind_of "$program")
  asked=$(now_us)
  timeout 5 "$host_command" --activate >/dev/null 2>&1
  saver=
  wait_until 3 _covered "$program"
  covered=$?
  [ "$covered" = 0 ]
  verdict "$program: --activate shows its $kind over the whole screen within 3 s" \
    "saver ${saver:-not running}, $(lit "$shot" "${width}x$height+0+0") lit and tinted, quarters $(quarters "$shot" "${width}x$height+0+0")"
  [ "$covered" = 0 ] && echo "# $program: its picture over the whole screen $(((shot_at - asked) / 1000)) ms after --activate: $shot"
  [ -n "$saver" ] || return 0

  # The window the host names: mapped, covering the screen.
  window=$(environment_of "$saver" XSCREENSAVER_WINDOW)
  geometry=$(xwininfo -id "$window" 2>/dev/null | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } /Map State:/ { state = $NF }
    END { print x, y, w, h, state }')
  [[ $window == 0x* ]] && [ "$geometry" = "0 0 $width $height IsViewable" ] &&
    [ "$(tr '\0' ' ' <"/proc/$saver/cmdline")" = "$saver_dir/$program-saver --root " ]
  verdict "$program: runs as $saver_dir/$program-saver --root in the host's window, which covers the screen" \
    "XSCREENSAVER_WINDOW '$window': $geometry; $(tr '\0' ' ' <"/proc/$saver/cmdline")"

  # The program's own pixels: a frame of the memory backend at the screen's
  # size, and no frame drawn for a screen 2 pixels larger.
  frame_matches "$program" "$program-$host_name-match" "${width}x$height+0+0" "$saver" "$shot_at"
  verdict "$program: the screen is the memory backend's frame at ${width}x$height ($answer), and no frame drawn 2 pixels larger" \
    "${answer:-no match}; drawn larger: ${control:-not tried}"

  asked=$(now_us)
  timeout 5 "$host_command" --deactivate >/dev/null 2>&1
  wait_gone_until "$saver" $((asked + 3000000))
  gone=$?
  took=$((($(now_us) - asked) / 1000))
  [ "$gone" = 0 ]
  verdict "$program: --deactivate ends the saver within 3 s" "still running after $took ms"
  echo "# $program: the saver gone $took ms after --deactivate"

  logged=$(host_log "$log")
  names_job "$program" "$logged"
  verdict "$program: the host's log names the job's command" "$(grep -i 'command' <<<"$logged" | head -n 3)"
  found=$(complaints "$logged")
  [ -z "$found" ]
  verdict "$program: the host logs no complaint while running and ending it" "$found"
  log_start=$(wc -l <"$artifacts/$log.err")
}
