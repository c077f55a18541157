# shellcheck shell=bash
# What the screen-saver tests share beside checks.sh: a stand-in host that
# makes windows (tests/window/stand_in_host.cpp), screenshots judged on a
# part of the screen, and waits measured on the wall clock.
#
#   source tests/window/checks.sh; source tests/window/saver_checks.sh
#   stand_in=PATH; start_host; id=$(host make preview root 160x120+0+0 none)
#
# snap and the waits write into $artifacts (make_artifacts).

# Microseconds on the wall clock, without a fork.
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }

# wait_gone PID SECONDS: 0 when the process ended within the time, on the
# wall clock (a busy machine stretches sleeps, not the deadline). Replaces
# the one of checks.sh, so ended_status and end_run wait this way too.
wait_gone() {
  local pid=$1 deadline=$(($(now_us) + $2 * 1000000))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$(now_us)" -gt "$deadline" ] && { kill -0 "$pid" 2>/dev/null || return 0; return 1; }
    sleep 0.02
  done
  return 0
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

# --- Processes ----------------------------------------------------------------

# map_state WINDOW: IsViewable, IsUnMapped or IsUnviewable.
map_state() { xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ { print $3 }'; }

# one_line FILE TEXT: 0 when FILE holds exactly one line and it contains TEXT.
one_line() {
  [ "$(wc -l <"$1")" -eq 1 ] && grep -qF -- "$2" "$1"
}

# --- Pictures -------------------------------------------------------------------

# kind_of PROGRAM: what its picture is made of: dots (velorin) or discs (plenwick).
kind_of() { if [ "$1" = velorin ]; then echo dots; else echo discs; fi; }

# snap NAME: the whole screen into NAME.png in the artifacts; sets shot.
snap() {
  # shellcheck disable=SC2154  # artifacts is the caller's (make_artifacts)
  shot=$artifacts/$1.png
  timeout 10 import -window root "$shot" 2>/dev/null || rm -f "$shot"
}

# changed A B [CROP]: how many pixels differ between two screenshots, in CROP
# if given. compare may print a large count as 1.2e+06; it is given whole.
changed() {
  local a=("$1") b=("$2")
  if [ -n "${3:-}" ]; then a=("$1" -crop "$3" +repage); b=("$2" -crop "$3" +repage); fi
  compare -metric AE \( "${a[@]}" \) \( "${b[@]}" \) null: 2>&1 |
    awk '$1 ~ /^[0-9.e+]+$/ { printf "%d\n", $1 + 0; next } { print }'
}
# changed_outside A B CROP: how many pixels differ outside CROP.
changed_outside() {
  local all inside
  all=$(changed "$1" "$2")
  inside=$(changed "$1" "$2" "$3")
  echo $((all - inside))
}

# unpainted IMAGE CROP: pixels in CROP of the two greys the tests put behind
# a saver's window (#505050 the desktop, #808080 a dialog), which no saver draws.
unpainted() {
  [ -f "$1" ] || { echo "no screenshot"; return; }
  convert "$1" -crop "$2" +repage -depth 8 -format %c histogram:info:- | awk '
    { n = $1 + 0; for (i = 2; i <= NF; i++) if ($i ~ /^#/) hex = substr($i, 2, 6) }
    hex == "505050" || hex == "808080" { grey += n } END { print grey + 0 }'
}

# wait_painted CROP SECONDS: 0 once a screenshot shows none of those greys in
# CROP; painted_seen := the last count, for the message.
wait_painted() {
  local deadline=$(($(now_us) + $2 * 1000000))
  while :; do
    snap painted
    painted_seen="$(unpainted "$shot" "$1") pixels of the background left"
    [[ $painted_seen == "0 "* ]] && return 0
    [ "$(now_us)" -gt "$deadline" ] && return 1
    sleep 0.1
  done
}

# has_picture IMAGE CROP KIND: 0 when CROP shows KIND: "dots" grey dots with
# no colour, "discs" coloured ones.
has_picture() {
  local lit_pixels tinted
  read -r lit_pixels tinted < <(lit "$1" "$2")
  if [ "$3" = dots ]; then
    [ "$lit_pixels" -gt 0 ] && [ "$tinted" -eq 0 ]
  else
    [ "$tinted" -gt 0 ]
  fi
}

# wait_lit_in NAME "CROP..." SECONDS: 0 once a screenshot (NAME.png, left in
# shot) shows something neither black nor a background grey in any of the crops.
wait_lit_in() {
  local deadline=$(($(now_us) + $3 * 1000000)) crop total n
  while :; do
    snap "$1"
    total=0
    for crop in $2; do
      read -r n _ < <(lit "$shot" "$crop")
      total=$((total + n - $(unpainted "$shot" "$crop")))
    done
    [ "$total" -gt 0 ] && return 0
    [ "$(now_us)" -gt "$deadline" ] && return 1
    sleep 0.1
  done
}

# quarters_lit IMAGE CROP: 0 when each quarter of CROP (WxH+X+Y) has something not black.
quarters_lit() {
  local w h x y qw qh q qx qy n
  [[ $2 =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  qw=$((w / 2)) qh=$((h / 2))
  for q in "$x $y" "$((x + qw)) $y" "$x $((y + qh))" "$((x + qw)) $((y + qh))"; do
    read -r qx qy <<<"$q"
    read -r n _ < <(lit "$1" "${qw}x${qh}+${qx}+${qy}")
    [ "$n" -gt 0 ] || return 1
  done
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

# wait_gone_until PID DEADLINE: 0 when the process (not necessarily ours) is
# gone before the wall clock passes DEADLINE (microseconds).
wait_gone_until() {
  while kill -0 "$1" 2>/dev/null; do
    [ "$(now_us)" -gt "$2" ] && return 1
    sleep 0.02
  done
}
