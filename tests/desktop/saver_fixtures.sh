# shellcheck shell=bash
# What the screen-saver tests have beside the harness: a stand-in host that
# makes windows as a saver's host does (tests/desktop/stand_in_host.cpp), and
# the xscreensaver daemon set up with both savers.
#
#   source tests/harness/harness.sh; source tests/desktop/saver_fixtures.sh
#   stand_in=PATH; start_host; id=$(host make preview root 160x120+0+0 none)
#
# A test that starts the host ends it with at_exit stop_host.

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
