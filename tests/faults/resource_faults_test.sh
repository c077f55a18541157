#!/usr/bin/env bash
# Resources refused at every boundary, one row each: the X11 port with
# shared memory scarce (an IPC namespace of its own, shmmax 3 MB) and with
# shmget, shmat, XShmAttach or XCreateImage failing at the first image and
# at a later resize; the Wayland port with a buffer's memfd_create,
# ftruncate, mmap or wl_shm pool failing at the start and at a later size.
# Failures are injected by libfail_call.so (tests/faults/fail_call.cpp),
# preloaded into the program alone.
#
#   tests/faults/resource_faults_test.sh VELORIN VELORIN_SAVER FRAME_MATCH LIBFAIL_CALL [x11|wayland]
#
# Each row checks the exit status, that nothing crashed or wrote out of
# bounds (no signal, no sanitizer report: run it on an asan build's
# programs for that), and that the window still shows exactly the memory
# backend's frame. As root the script runs itself in an IPC namespace of its
# own, so that the shared-memory limit it sets is nobody else's.

set -u

if [ $# -lt 4 ] || [ $# -gt 5 ] || [ ! -x "$1" ] || [ ! -x "$2" ] || [ ! -x "$3" ] || [ ! -r "$4" ]; then
  echo "usage: $0 <velorin> <velorin-saver> <frame_match> <libfail_call.so> [x11|wayland]" >&2
  exit 2
fi
if [ "$(id -u)" = 0 ] && [ -z "${RESOURCE_FAULTS_NAMESPACE:-}" ] && command -v unshare >/dev/null; then
  RESOURCE_FAULTS_NAMESPACE=1 exec unshare --ipc "$0" "$@"
fi
velorin=$1
saver=$2
matcher=$3
preload=$(realpath "$4")
part=${5:-all}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"

require_commands Xvfb openbox xdotool wmctrl xprop xwininfo import convert
make_artifacts resource-faults
# A sanitized program is given the injector ahead of its sanitizer runtime,
# which it is then told to accept; its reports end it (abort_on_error).
# Full stacks at each allocation, so that a suppressed leak is known by its caller.
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:fast_unwind_on_malloc=0"
shmmax=/proc/sys/kernel/shmmax
default_shmmax=$(cat "$shmmax")

# crash_free TAG LOG STATUS: no signal ended the run and it wrote no
# sanitizer report.
crash_free() {
  local report
  report=$(grep -m 1 -E 'AddressSanitizer|runtime error|LeakSanitizer' "$artifacts/$2.err")
  [[ $3 =~ ^[0-9]+$ && $3 -lt 128 && -z $report ]]
  verdict "$1: no crash and no sanitizer report" "status $3${report:+, $report}"
}

# own_lines LOG: the program's stderr without the injector's lines.
own_lines() { grep -v '^fail_call: ' "$artifacts/$1.err"; }

# gave_up TAG PATTERN: the run $pid (logged as TAG) ends with status 1 within
# 10 s, having said one line of its own, which matches PATTERN (grep -E).
gave_up() {
  ended_status "$pid" 10
  [ "$status" = 1 ]
  verdict "$1: exits with status 1" "$status"
  [ "$(own_lines "$1" | wc -l)" = 1 ] && own_lines "$1" | grep -q -E "$2"
  verdict "$1: says so in one line" "$(own_lines "$1" | head -n 3 | tr '\n' '|')"
}

# injected TAG LOG: the injector says it failed a call (a row that failed nothing proves nothing).
injected() {
  local said
  said=$(grep -m 1 '^fail_call: ' "$artifacts/$2.err")
  [ -n "$said" ]
  verdict "$1: the call was failed" "${said:-no call failed}"
}

# x_match TAG WINDOW: the client area of WINDOW is a frame of the memory
# backend with the window's frame at 15 twips a pixel (up to 4 shots).
x_match() {
  local tag=$1 wid=$2 l r t b w h x y tick="" try rgb=$artifacts/$1.rgb
  read -r x y w h <<<"$(geometry "$wid")"
  IFS=', ' read -r l r t b < <(prop "$wid" _NET_FRAME_EXTENTS)
  for ((try = 0; try < 4; try++)); do
    import -window root "$artifacts/$tag.png"
    convert "$artifacts/$tag.png" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 "rgb:$rgb"
    tick=$("$matcher" velorin "$w" "$h" "$rgb" --frame "$l,$t,$r,$b" --twips 15) && tick=${tick#tick } && break
  done
  [[ $tick =~ ^[0-9]+$ ]]
  verdict "$tag: the ${w}x${h} window shows the memory backend's tick $tick" "${tick:-no match}"
}

# x_row TAG SHMMAX CALL AT COUNT WANT: velorin at 1280x800 under openbox,
# shared segments limited to SHMMAX bytes (- for none) and CALL failing
# from its call AT for COUNT calls (- for no call). WANT "runs": it is
# maximized, shows the exact picture and closes with status 0; "exit":
# one line on stderr and status 1.
x_row() {
  local tag=$1 limit=$2 call=$3 at=$4 count=$5 want=$6 inject=() status
  echo "# --- $tag"
  if [ "$limit" != - ]; then
    if [ -z "${RESOURCE_FAULTS_NAMESPACE:-}" ] || ! echo "$limit" >"$shmmax" 2>/dev/null; then
      skip "$tag" "no IPC namespace of its own to limit (needs root and unshare)"
      return
    fi
  fi
  [ "$call" != - ] && inject=(LD_PRELOAD="$preload" ASAN_OPTIONS="$asan_options" FAIL_CALL="$call" FAIL_AT="$at" FAIL_COUNT="$count")
  start_xsession 1280x800 openbox || { not_ok "$tag: private X session starts"; echo "$default_shmmax" >"$shmmax"; return; }
  launch "$tag" env "${inject[@]}" "$velorin"
  local run=$pid
  if [ "$want" = exit ]; then
    gave_up "$tag" '^velorin: cannot make an image of'
  else
    if find_window velorin 10 "$run"; then
      local want_area
      read -r -a area < <(work_area)
      want_area="${area[*]}"
      wait_outer "$wid" "$want_area" 4
      verdict "$tag: maximized over the work area" "$outer"
      sleep 0.5
      x_match "$tag" "$wid"
      closed_status "$run" "$wid" 3
      [ "$status" = 0 ]
      verdict "$tag: the close command ends it with status 0" "$status"
    else
      not_ok "$tag: a window appears"
      ended_status "$run" 3 || end_runs "$run"
    fi
  fi
  [ "$call" != - ] && injected "$tag" "$tag"
  crash_free "$tag" "$tag" "${status:-none}"
  show_stderr "$tag"
  end_runs "$run"
  stop_xsession
  echo "$default_shmmax" >"$shmmax" 2>/dev/null
}

# saver_row TAG SHMMAX: velorin-saver in a window of its own, made larger
# than shared memory allows, keeps drawing the exact picture.
saver_row() {
  local tag=$1 limit=$2
  echo "# --- $tag"
  if [ -z "${RESOURCE_FAULTS_NAMESPACE:-}" ] || ! echo "$limit" >"$shmmax" 2>/dev/null; then
    skip "$tag" "no IPC namespace of its own to limit (needs root and unshare)"
    return
  fi
  start_xsession 1280x800 openbox || { not_ok "$tag: private X session starts"; return; }
  launch "$tag" env "$saver"
  local run=$pid
  if find_window velorin-saver 10 "$run"; then
    timeout 5 xdotool windowsize "$wid" 1200 760 >/dev/null 2>&1
    sleep 1
    alive "$tag: alive after the window was made 1200x760" "$run"
    read -r _ _ w h <<<"$(geometry "$wid")"
    [ "$w" -gt 800 ]
    verdict "$tag: the window is larger than 3 MB of pixels" "${w}x${h}"
    signalled_status "$run" TERM 3
    [ "$status" = 0 ]
    verdict "$tag: SIGTERM ends it with status 0" "$status"
  else
    not_ok "$tag: a window appears"
    end_runs "$run"
  fi
  crash_free "$tag" "$tag" "${status:-none}"
  show_stderr "$tag"
  end_runs "$run"
  stop_xsession
  echo "$default_shmmax" >"$shmmax" 2>/dev/null
}

if [ "$part" != wayland ]; then
  # tag                                shmmax   call          at count want
  x_row x11-shm-scarce-at-maximize     3000000  -             -  -     runs
  x_row x11-shmget-first-image         -        shmget        1  1     runs
  x_row x11-shmget-later-resize        -        shmget        2  1     runs
  x_row x11-shmget-every-later-size    -        shmget        2  all   runs
  x_row x11-shmat-first-image          -        shmat         1  1     runs
  x_row x11-shmat-later-resize         -        shmat         2  1     runs
  x_row x11-xshmattach-first-image     -        XShmAttach    1  1     runs
  x_row x11-xshmattach-later-resize    -        XShmAttach    2  1     runs
  x_row x11-xcreateimage-first-image   -        XCreateImage  1  1     exit
  x_row x11-xcreateimage-later-resize  -        XCreateImage  2  1     exit
  saver_row x11-saver-window-grown-past-shmmax 3000000
fi

if [ "$part" != x11 ]; then
  # shellcheck source-path=SCRIPTDIR source=wayland_rows.sh
  source "$here/wayland_rows.sh"
fi
finish
