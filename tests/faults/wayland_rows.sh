# shellcheck shell=bash
# The Wayland rows of resource_faults_test.sh (sourced there): Velorin under
# sway's headless backend with a new buffer's memory or pool refused at the
# start (no buffer at all: one line, status 1) and at a later size (the
# buffers there are stay shown, the next configure makes new ones).

require_commands sway swaymsg grim jq setpriv
start_wayland_session 1280x800 || { not_ok "sway's headless session starts"; finish; }
if ! wl_velorin=$(session_copy "$velorin") || ! wl_preload=$(session_copy "$preload") ||
  ! wl_suppressions=$(session_copy "$here/lsan_suppressions.txt"); then
  not_ok "copies of the program and the injector for the session's user"
  finish
fi
# The program (the session's user) looks for this file; the script makes it.
armed_dir=$(mktemp -d "${TMPDIR:-/tmp}/resource-faults.XXXXXX") && chmod 755 "$armed_dir"
at_exit rm -rf "$armed_dir"
armed=$armed_dir/armed

# wl_match TAG: the drawing area of node $node is the memory backend's frame.
wl_match() {
  local tag=$1 w h x y tick="" try rgb=$artifacts/$1.rgb
  for ((try = 0; try < 4; try++)); do
    node=$(window_node "$pid")
    read -r w h x y < <(field '[.window_rect.width, .window_rect.height, .rect.x + .window_rect.x, .rect.y + .window_rect.y] | @tsv')
    wayland_screenshot "$artifacts/$tag.png" >/dev/null
    convert "$artifacts/$tag.png" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 "rgb:$rgb"
    tick=$("$matcher" velorin "$w" "$h" "$rgb" --twips 15) && break
  done
  [[ $tick =~ ^tick\ [0-9]+$ ]]
  verdict "$tag: the ${w}x${h} drawing area is the memory backend's ${tick:-tick}" "${tick:-no match}"
}

# wl_row TAG CALL WHEN: CALL failing at the start (every call) or at a later
# size (the first call after the window is shown, once).
wl_row() {
  local tag=$1 call=$2 when=$3 run
  echo "# --- $tag"
  rm -f "$armed"
  if [ "$when" = start ]; then
    launch_wayland "$tag" "$wl_velorin" LD_PRELOAD="$wl_preload" ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="suppressions=$wl_suppressions:print_suppressions=0" FAIL_CALL="$call" FAIL_COUNT=all
    run=$pid
    gave_up "$tag" '^velorin: .*shared-memory buffer'
  else
    launch_wayland "$tag" "$wl_velorin" LD_PRELOAD="$wl_preload" ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="suppressions=$wl_suppressions:print_suppressions=0" FAIL_CALL="$call" FAIL_COUNT=1 FAIL_ARMED_BY="$armed"
    run=$pid
    if wait_window 10 '.visible'; then
      sleep 0.5
      wl_match "$tag-tiled"
      # The next buffer made fails: the one of the full-screen size.
      touch "$armed"
      sway_msg "[pid=$run] fullscreen enable" >/dev/null
      sleep 1
      alive "$tag: still running with the full-screen buffer refused" "$run"
      sway_msg "[pid=$run] fullscreen disable" >/dev/null
      sleep 1
      wl_match "$tag-tiled-again"
      sway_msg "[pid=$run] fullscreen enable" >/dev/null
      sleep 1
      wl_match "$tag-full-screen-at-the-next-configure"
      signalled_status "$run" TERM 3
      [ "$status" = 0 ]
      verdict "$tag: SIGTERM ends it with status 0" "$status"
    else
      not_ok "$tag: a window appears"
      ended_status "$run" 3 || end_runs "$run"
    fi
  fi
  injected "$tag" "$tag"
  crash_free "$tag" "$tag" "${status:-none}"
  show_stderr "$tag"
  end_runs "$run"
}

# tag                                call                when
wl_row wayland-memfd-at-start          memfd_create        start
wl_row wayland-ftruncate-at-start      ftruncate           start
wl_row wayland-mmap-at-start           mmap                start
wl_row wayland-pool-at-start           wl_shm_create_pool  start
wl_row wayland-memfd-later-size        memfd_create        later
wl_row wayland-ftruncate-later-size    ftruncate           later
wl_row wayland-mmap-later-size         mmap                later
wl_row wayland-pool-later-size         wl_shm_create_pool  later

# The saver's overlay on sway's one output: refused at the start, and at a
# later size (the output's mode changed), then made at the next one.
# saver_match TAG W H: the output shows the memory backend's W x H star field.
saver_match() {
  local tag=$1 w=$2 h=$3 tick="" try rgb=$artifacts/$1.rgb
  for ((try = 0; try < 4; try++)); do
    "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_SESSION_DISPLAY" grim -o HEADLESS-1 - >"$artifacts/$tag.png"
    convert "$artifacts/$tag.png" -depth 8 "rgb:$rgb"
    tick=$("$matcher" velorin "$w" "$h" "$rgb") && break
  done
  [[ $tick =~ ^tick\ [0-9]+$ ]]
  verdict "$tag: the ${w}x${h} output shows the memory backend's ${tick:-tick}" "${tick:-no match}"
}

if ! wl_saver=$(session_copy "$saver"); then
  not_ok "a copy of the saver for the session's user"
else
  tag=wayland-saver-memfd-at-start
  echo "# --- $tag"
  launch_wayland "$tag" "$wl_saver" LD_PRELOAD="$wl_preload" ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="suppressions=$wl_suppressions:print_suppressions=0" FAIL_CALL=memfd_create FAIL_COUNT=all
  gave_up "$tag" '^velorin-saver: .*shared-memory buffer'
  injected "$tag" "$tag"
  crash_free "$tag" "$tag" "$status"
  show_stderr "$tag"
  end_run "$pid"

  tag=wayland-saver-mmap-later-size
  echo "# --- $tag"
  rm -f "$armed"
  launch_wayland "$tag" "$wl_saver" LD_PRELOAD="$wl_preload" ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="suppressions=$wl_suppressions:print_suppressions=0" FAIL_CALL=mmap FAIL_COUNT=1 FAIL_ARMED_BY="$armed"
  sleep 1.5
  saver_match "$tag-1280x800" 1280 800
  touch "$armed"
  sway_msg "output HEADLESS-1 resolution 1024x768" >/dev/null
  sleep 1
  alive "$tag: still running with the 1024x768 buffer refused" "$pid"
  sway_msg "output HEADLESS-1 resolution 1152x864" >/dev/null
  sleep 1
  saver_match "$tag-1152x864-at-the-next-configure" 1152 864
  signalled_status "$pid" TERM 3
  [ "$status" = 0 ]
  verdict "$tag: SIGTERM ends it with status 0" "$status"
  injected "$tag" "$tag"
  crash_free "$tag" "$tag" "$status"
  show_stderr "$tag"
  end_run "$pid"
  sway_msg "output HEADLESS-1 resolution 1280x800" >/dev/null
fi
