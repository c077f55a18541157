#!/usr/bin/env bash
# The Windows build, checked from Linux: builds the "windows" preset, reads
# the executables' imports and resources back, and runs them under wine on a
# private Xvfb with openbox; the screen savers (.scr) too, with the three
# ways Windows starts one (/s, /p HWND, /c).
#
#   tests/wine/windows_test.sh SOURCE_DIR LINUX_RENDER WORK_DIR
#
# SOURCE_DIR is the project (its build/windows is built or brought up to
# date), LINUX_RENDER the Linux frame renderer whose frames the Windows one
# must match, WORK_DIR keeps the wine prefix between runs (made once, with a
# time limit) and this run's files. Prints one "ok - ..." or "not ok - ..."
# line per check and a closing plan line; exits 1 if any check failed. Every
# wait is bounded; programs outstaying the test are killed by their PIDs, and
# the wine server of this prefix is stopped at the end.

set -u

if [ $# -ne 3 ] || [ ! -d "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $0 <source-dir> <linux-render> <work-dir>" >&2
  exit 2
fi
source_dir=$(cd "$1" && pwd)
linux_render=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
mkdir -p "$3" || exit 2
work=$(cd "$3" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"

require_commands cmake ninja x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump wine wineserver wrestool icotool xmessage iconv \
  strings od flock file xdotool wmctrl xprop xwininfo import convert compare

run_dir=$work/run
rm -rf "$run_dir"
mkdir -p "$run_dir" || exit 2
# The runs' output and the screenshots go here.
artifacts=$run_dir

# --- The cross build ------------------------------------------------------
# One build of build/windows at a time, whichever test run or person starts it.
build_dir=$source_dir/build/windows
mkdir -p "$source_dir/build"
if (cd "$source_dir" && flock -w 600 "$source_dir/build/.windows-build.lock" \
  sh -c 'cmake --preset windows && cmake --build --preset windows') >"$run_dir/build.log" 2>&1; then
  ok "cmake --preset windows && cmake --build --preset windows"
else
  not_ok "cmake --preset windows && cmake --build --preset windows"
  tail -n 40 "$run_dir/build.log" | sed 's/^/#   /'
  finish
fi
# The release-type preset does not stop on warnings (a user's newer compiler
# may bring some); the test does, for whatever this build compiled.
if grep -q 'warning:' "$run_dir/build.log"; then
  not_ok "the Windows build compiles without a warning"
  grep -m 10 'warning:' "$run_dir/build.log" | sed 's/^/#   /'
else
  ok "the Windows build compiles without a warning"
fi
velorin=$build_dir/velorin/velorin.exe
plenwick=$build_dir/plenwick/plenwick.exe
render=$build_dir/tools/render.exe
velorin_scr=$build_dir/velorin/Velorin.scr
plenwick_scr=$build_dir/plenwick/Plenwick.scr
for exe in "$velorin" "$plenwick" "$render" "$velorin_scr" "$plenwick_scr"; do
  [ -f "$exe" ] || { not_ok "the build made $exe"; finish; }
done

# --- Stripped, as the Linux executables are installed -------------------------
# No symbol table, and the programs at most 400 KB (409600 bytes) each; they
# still start (the runs under wine below).
for exe in "$velorin" "$plenwick" "$velorin_scr" "$plenwick_scr" "$render"; do
  symbols=$(x86_64-w64-mingw32-objdump -t "$exe" 2>&1 | sed -n '/^SYMBOL TABLE:/{n;p}')
  check "$(basename "$exe") is stripped (${symbols:-a symbol table})" test "$symbols" = "no symbols"
done
for exe in "$velorin" "$plenwick" "$velorin_scr" "$plenwick_scr"; do
  size=$(stat -c %s "$exe")
  check "$(basename "$exe") is at most 400 KB ($size bytes)" test "$size" -le 409600
done

# --- Imports: each executable only the system DLLs it needs ------------------
# The windows draw with GDI and user32; the renderer writes PNG files through
# WIC (ole32) and opens no window. A new import is a new dependency to
# decide on, so it fails here until it is allowed for that executable.
declare -A allowed_dlls=(
  [velorin.exe]=" kernel32.dll user32.dll gdi32.dll msvcrt.dll "
  [plenwick.exe]=" kernel32.dll user32.dll gdi32.dll msvcrt.dll "
  [Velorin.scr]=" kernel32.dll user32.dll gdi32.dll msvcrt.dll "
  [Plenwick.scr]=" kernel32.dll user32.dll gdi32.dll msvcrt.dll "
  [render.exe]=" kernel32.dll msvcrt.dll ole32.dll "
)
for exe in "$velorin" "$plenwick" "$render" "$velorin_scr" "$plenwick_scr"; do
  name=$(basename "$exe")
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  foreign=
  for dll in $dlls; do
    [[ ${allowed_dlls[$name]} == *" $dll "* ]] || foreign="$foreign $dll"
  done
  if [ -n "$dlls" ] && [ -z "$foreign" ]; then
    ok "$name imports only the system DLLs it needs: $(echo $dlls)"
  else
    not_ok "$name imports only the system DLLs it needs (not allowed:${foreign:- none}; all: $(echo $dlls))"
  fi
done
subsystem() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*//p'; }
for exe in "$velorin" "$plenwick" "$velorin_scr" "$plenwick_scr"; do
  seen=$(subsystem "$exe")
  check "$(basename "$exe") is a GUI program, no console (${seen})" test "$seen" = "(Windows GUI)"
done
seen=$(subsystem "$render")
check "render.exe is a console program (${seen})" test "$seen" = "(Windows CUI)"

# --- Version records, icon, manifest ---------------------------------------
# The version record's UTF-16 strings, each key's value as KEY=VALUE.
version_strings() {
  wrestool -x --raw --type=16 "$1" | strings -el | awk 'NR > 1 { print prev "=" $0 } { prev = $0 }'
}
hex_of() { od -An -tx1 -v | tr -d ' \n'; }
# check_version EXE PRODUCT FILE_VERSION FIXED_HEX: the record names EXE's own
# file (OriginalFilename) and, without its extension, InternalName.
check_version() {
  local exe=$1 product=$2 file_version=$3 fixed=$4 name strings hex key
  name=$(basename "$exe")
  strings=$(version_strings "$exe")
  for key in "StringFileInfo=040904B0" "FileDescription=ScreenSaver" "ProductName=$product" \
    "FileVersion=$file_version" "ProductVersion=$file_version" "OriginalFilename=$name" "InternalName=${name%.*}"; do
    if grep -qxF "$key" <<<"$strings"; then
      ok "$name version record: $key"
    else
      not_ok "$name version record: $key (strings: $(tr '\n' ' ' <<<"$strings"))"
    fi
  done
  hex=$(wrestool -x --raw --type=16 "$exe" | hex_of)
  # VS_FIXEDFILEINFO: signature, structure version, then the file and the
  # product version as two little-endian 32-bit halves each.
  check "$name fixed file and product version $file_version" contains "$hex" "bd04effe00000100${fixed}${fixed}"
  # VarFileInfo: the key "Translation" in UTF-16 and its terminator, padding
  # to 32 bits, then language 0x0409 and code page 1200 (UTF-16), little-endian.
  check "$name translation 0x0409 / 1200" \
    contains "$hex" "5400720061006e0073006c006100740069006f006e000000(0000)?0904b004"
  check "$name resources are US English (1033)" \
    contains "$(wrestool -l "$exe")" "--type=16 --name=1 --language=1033"
  local manifest
  manifest=$(wrestool -x --raw --type=24 "$exe" 2>/dev/null)
  check "$name manifest asks for per-monitor DPI awareness" contains "$manifest" "<dpiAwareness[^>]*>PerMonitorV2"
}
check_version "$velorin" "Velorin 1.0" 1.0.0.1 "0000010001000000"
check_version "$plenwick" "Plenwick 1.0" 1.0.0.0 "0000010000000000"
check_version "$velorin_scr" "Velorin 1.0" 1.0.0.1 "0000010001000000"
check_version "$plenwick_scr" "Plenwick 1.0" 1.0.0.0 "0000010000000000"

# The icon: one 16x16 image of 256 grey levels, pixel for pixel the picture
# of common/icon.cpp, opaque, the same in both executables.
expected_icon=$(sed -n '/kIconGreyLevels = {/,/};/{/kIconGreyLevels/d;p}' "$source_dir/common/icon.cpp" |
  grep -o '[0-9]\+' | awk '{ printf "%s %s %s 255\n", $1, $1, $1 }')
for exe in "$velorin" "$plenwick"; do
  name=$(basename "$exe" .exe)
  wrestool -x --type=14 --name=1 "$exe" >"$run_dir/$name.ico" 2>"$run_dir/$name.ico.log"
  listed=$(icotool -l "$run_dir/$name.ico" 2>&1)
  check "$name.exe icon: $listed" test "$listed" = "--icon --index=1 --width=16 --height=16 --bit-depth=8 --palette-size=256"
  icotool -x -o "$run_dir/$name-icon.png" "$run_dir/$name.ico" 2>>"$run_dir/$name.ico.log"
  pixels=$(convert "$run_dir/$name-icon.png" -depth 8 rgba:- 2>/dev/null | od -An -tu1 -v | tr -s ' \n' '\n\n' |
    grep -v '^$' | paste -d ' ' - - - -)
  check "$name.exe icon has the grey levels of common/icon.cpp ($(wc -l <<<"$expected_icon") pixels)" \
    test "$pixels" = "$expected_icon"
done
check "velorin.exe and plenwick.exe carry the same icon" cmp -s "$run_dir/velorin.ico" "$run_dir/plenwick.ico"

# String 1 of a .scr's string table is the name the Screen Saver Settings
# list it by; the block of strings 0 to 15 holds it after string 0's empty
# length, as a UTF-16 length and text. The .exe has no string table.
utf16_hex() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | hex_of; }
for entry in "$velorin_scr Velorin" "$plenwick_scr Plenwick"; do
  read -r scr saver <<<"$entry"
  hex=$(wrestool -x --raw --type=6 --name=1 "$scr" 2>/dev/null | hex_of)
  length=$(printf '%02x00' "${#saver}")
  check "$(basename "$scr") string 1 is \"$saver\" (string block: ${hex:-none})" contains "$hex" "^0000${length}$(utf16_hex "$saver")"
  check "$(basename "$scr")'s string table is US English (1033)" \
    contains "$(wrestool -l "$scr")" "--type=6 --name=1 --language=1033"
done
for exe in "$velorin" "$plenwick"; do
  check "$(basename "$exe") has no string table" test -z "$(wrestool -l --type=6 "$exe" 2>/dev/null)"
done

# Each .scr carries its .exe's icon and manifest as they are (the type
# numbers 14 and 3, and 24).
for pair in "$velorin $velorin_scr" "$plenwick $plenwick_scr"; do
  read -r exe scr <<<"$pair"
  for type in 14 3 24; do
    wrestool -x --raw --type=$type "$exe" >"$run_dir/exe-resource" 2>/dev/null
    wrestool -x --raw --type=$type "$scr" >"$run_dir/scr-resource" 2>/dev/null
    check "$(basename "$scr") carries $(basename "$exe")'s resources of type $type ($(wc -c <"$run_dir/scr-resource") bytes)" \
      test -s "$run_dir/scr-resource" -a "$(od -An -tx1 -v "$run_dir/exe-resource")" = "$(od -An -tx1 -v "$run_dir/scr-resource")"
  done
done

# --- Under wine --------------------------------------------------------------
start_xsession 1024x768 || { not_ok "a private X session started"; finish; }
screen_width=1024
screen_height=768

export WINEPREFIX=$work/wineprefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml=d"
# Stops only this prefix's wine server and the wine processes it serves; at
# exit, once the runs have ended.
# shellcheck disable=SC2317  # called from the EXIT trap
stop_wineserver() { timeout 20 wineserver -k 2>/dev/null; }
at_exit stop_wineserver

# The prefix is made once and kept; one that was not finished is made anew.
if [ ! -f "$WINEPREFIX/.prefix-ready" ]; then
  rm -rf "$WINEPREFIX"
  if timeout 240 wineboot -i >"$work/wineboot.log" 2>&1 && timeout 120 wineserver -w; then
    touch "$WINEPREFIX/.prefix-ready"
  fi
fi
if [ -f "$WINEPREFIX/.prefix-ready" ]; then
  ok "wine prefix ready ($WINEPREFIX)"
else
  not_ok "wine prefix ready ($WINEPREFIX)"
  sed 's/^/#   /' "$work/wineboot.log"
  finish
fi

# The Windows renderer's frames equal the Linux renderer's, pixel for pixel.
cd "$run_dir" || exit 2
compare_renders() {
  local program=$1
  shift
  local args=(--size 320x200 --frames 60 --every 30 "$@")
  "$linux_render" "$program" "${args[@]}" --out "linux-$program" >"linux-$program.log" 2>&1
  if timeout 120 wine "$render" "$program" "${args[@]}" --out "windows-$program" >"windows-$program.log" 2>&1; then
    ok "render.exe $program ${args[*]} under wine"
  else
    not_ok "render.exe $program ${args[*]} under wine"
    sed 's/^/#   /' "windows-$program.log"
    return
  fi
  local frame differing
  for frame in 000000 000030 000060; do
    differing=$(changed "linux-$program/frame-$frame.png" "windows-$program/frame-$frame.png")
    check "$program frame $frame: Windows and Linux renderers differ in ${differing} pixels" test "$differing" = 0
  done
  local kind
  kind=$(file -b "windows-$program/frame-000060.png")
  check "$program frame 000060 is ${kind%%, non-interlaced}" contains "$kind" "^PNG image data, 320 x 200, 8-bit/color RGB"
  # The frames compared show motion, so equal frames mean equal drawing.
  differing=$(changed "windows-$program/frame-000000.png" "windows-$program/frame-000060.png")
  check "$program frames 0 and 60 differ (${differing} pixels)" test "${differing%%.*}" -gt 0 2>/dev/null
}
compare_renders velorin
compare_renders plenwick --seed 2026

# cpu_ticks PID: user plus system time of the process so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# window_icon WINDOW: the 16x16 image of the window's _NET_WM_ICON, one
# "red green blue alpha" line a pixel.
window_icon() {
  xprop -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null | sed 's/^[^=]*=//' | tr ',' '\n' | awk '
    { v[NR] = $1 + 0 }
    END {
      # Images one after another: width, height, then ARGB pixels.
      for (i = 1; i + 1 <= NR && v[i] > 0; i += 2 + v[i] * v[i + 1]) {
        if (v[i] != 16 || v[i + 1] != 16) continue
        for (j = i + 2; j < i + 2 + 256; j++) {
          p = v[j]
          printf "%d %d %d %d\n", int(p / 65536) % 256, int(p / 256) % 256, p % 256, int(p / 16777216) % 256
        }
        exit
      }
    }'
}
# placed WINDOW: "x,y WIDTHxHEIGHT" of its client area.
placed() {
  local x y w h
  read -r x y w h < <(geometry "$1")
  echo "$x,$y ${w}x$h"
}

# fully_maximized WINDOW: over the whole screen, on it (not iconified), and
# maximized in the window manager's eyes too.
# shellcheck disable=SC2317  # called through wait_until and check
fully_maximized() {
  [ "$(placed "$1")" = "0,0 ${screen_width}x${screen_height}" ] && [ "$(map_state "$1")" = IsViewable ] &&
    prop "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT
}
# described WINDOW: what a failed fully_maximized saw.
described() { echo "$(placed "$1"), $(map_state "$1"), state: $(prop "$1" _NET_WM_STATE)"; }

# Velorin: a maximized tool window " Velorin 1.0" with grey stars moving,
# unmoved by keys and clicks, maximized again whenever the window manager
# takes that away, ended by the close command with status 0.
launch velorin wine "$velorin"
if window_named '^ Velorin 1\.0$' 60; then
  window=$wid
  ok "velorin.exe opens a window titled ' Velorin 1.0'"
  sleep 2
  seen=$(placed "$window")
  check "velorin window is maximized: ${seen}" test "$seen" = "0,0 ${screen_width}x${screen_height}"
  states=$(xprop -id "$window" _NET_WM_STATE 2>/dev/null)
  check "velorin window has no taskbar button" grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$states"
  check "velorin window carries the icon (16x16 of _NET_WM_ICON is common/icon.cpp's)" \
    test "$(window_icon "$window")" = "$expected_icon"
  before=$(cpu_ticks "$pid")
  sleep 3
  used=$(($(cpu_ticks "$pid") - before))
  check "velorin waits for its ticks: ${used} of $((3 * $(getconf CLK_TCK))) clock ticks of CPU in 3 s" \
    test "$used" -lt "$((3 * $(getconf CLK_TCK) / 2))"
  # The drawing area below the caption: black with grey and white dots.
  import -window "$window" -crop "$((screen_width - 40))x$((screen_height - 80))+20+40" +repage velorin-1.png 2>/dev/null
  sleep 0.5
  import -window "$window" -crop "$((screen_width - 40))x$((screen_height - 80))+20+40" +repage velorin-2.png 2>/dev/null
  read -r lit coloured <<<"$(lit velorin-1.png)"
  check "velorin shows stars: ${lit} lit pixels, ${coloured} not grey" test "$lit" -gt 20 -a "$coloured" -eq 0
  differing=$(changed velorin-1.png velorin-2.png)
  check "velorin's stars move (${differing} pixels changed in 0.5 s)" test "${differing%%.*}" -gt 0 2>/dev/null
  xdotool mousemove --window "$window" 300 300 click 1 key x Escape 2>/dev/null
  sleep 1
  check "velorin goes on after a click and keys" kill -0 "$pid"
  # What the window manager does first, three times in a row each: wine
  # reports the unmaximize as a restore, the iconify (openbox's menu has it)
  # as a minimize, and Velorin undoes both.
  for round in 1 2 3; do
    wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
    sleep 0.5
    wait_until 5 fully_maximized "$window"
    check "velorin is maximized again after the window manager unmaximized it (${round} of 3: $(described "$window"))" \
      fully_maximized "$window"
  done
  for round in 1 2 3; do
    xdotool windowminimize "$window" 2>/dev/null
    sleep 0.5
    wait_until 5 fully_maximized "$window"
    check "velorin is back and maximized after the window manager iconified it (${round} of 3: $(described "$window"))" \
      fully_maximized "$window"
  done
  wmctrl -i -c "$window"
  ended_status "$pid" 15 || kill_now "$pid"
  check "velorin.exe ends on the close command with status 0 (status ${status})" test "$status" = 0
else
  not_ok "velorin.exe opens a window titled ' Velorin 1.0'"
  kill_now "$pid"
  show_stderr velorin
fi

# What another program can do to Velorin's window, from a thread of
# window_state_probe.exe (tests/wine/window_state_probe.cpp, built with the
# rest): its window menu offers no Restore, Size, Minimize or Maximize, and
# after each ShowWindow or window-menu command that would restore, minimize
# or size it, three times over, it is maximized again.
probe=$build_dir/tests/wine/window_state_probe.exe
if [ -f "$probe" ]; then
  launch window-state-probe wine "$probe"
  ended_status "$pid" 120 || kill_now "$pid"
  report=$(tr -d '\r' <"$artifacts/window-state-probe.err" | grep -E '^(menu:|ended|no window|not maximized)|: (maximized|left)')
  menu=$(grep '^menu:' <<<"$report")
  check "Velorin's window menu has Move and Close ($menu)" contains "$menu" " move .* close( |$)"
  for item in restore size minimize maximize; do
    check "Velorin's window menu offers no ${item^} ($menu)" test -n "$menu" -a -z "$(grep -w "$item" <<<"$menu")"
  done
  for action in "ShowWindow(SW_RESTORE)" "ShowWindow(SW_MINIMIZE)" "ShowWindow(SW_SHOWMINNOACTIVE)" SC_RESTORE \
    SC_MINIMIZE SC_SIZE; do
    seen=$(grep -F "$action " <<<"$report" | sed 's/^[^:]*: //' | tr '\n' ',')
    check "Velorin is maximized after each of three $action in a row (${seen%,})" \
      test "$seen" = "maximized,maximized,maximized,"
  done
  check "window_state_probe.exe closes Velorin's window, status 0 (status ${status}; $(tail -n 1 <<<"$report"))" \
    test "$status" = 0 -a "$(tail -n 1 <<<"$report")" = "ended 0"
else
  not_ok "the build made $probe"
fi

# Plenwick: a borderless window covering the screen with coloured discs,
# unmoved by the mouse, ended by a key with status 0.
launch plenwick wine "$plenwick"
if window_named '^Cazimel$' 60; then
  window=$wid
  ok "plenwick.exe opens its window"
  sleep 2
  seen=$(placed "$window")
  check "plenwick window covers the screen: ${seen}" test "$seen" = "0,0 ${screen_width}x${screen_height}"
  states=$(xprop -id "$window" _NET_WM_STATE 2>/dev/null)
  check "plenwick window has no taskbar button" grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$states"
  import -window "$window" plenwick.png 2>/dev/null
  read -r lit coloured <<<"$(lit plenwick.png)"
  check "plenwick shows coloured discs: ${lit} lit pixels, ${coloured} coloured" test "$coloured" -gt 20
  xdotool mousemove 200 200 sleep 0.2 mousemove 600 500 click 1 2>/dev/null
  sleep 1
  check "plenwick goes on after mouse movement and a click" kill -0 "$pid"
  xdotool key q 2>/dev/null
  ended_status "$pid" 15 || kill_now "$pid"
  check "plenwick.exe ends on a key with status 0 (status ${status})" test "$status" = 0
else
  not_ok "plenwick.exe opens its window"
  kill_now "$pid"
  show_stderr plenwick
fi

# A key already down when the window gets the focus (its auto-repeat comes
# as presses) is no press: only once released and pressed again does it end
# Plenwick (the run contract's row "a key held at focus, released, pressed").
xdotool keydown a 2>/dev/null
launch plenwick-held wine "$plenwick"
if window_named '^Cazimel$' 60 "$pid"; then
  sleep 2
  check "plenwick.exe goes on while a key held since before its window is down" kill -0 "$pid"
  xdotool keyup a 2>/dev/null
  sleep 1
  check "plenwick.exe goes on after that key's release" kill -0 "$pid"
  xdotool key a 2>/dev/null
  ended_status "$pid" 15 || kill_now "$pid"
  check "plenwick.exe ends on the key pressed again with status 0 (status ${status})" test "$status" = 0
else
  not_ok "plenwick.exe opens its window with a key held"
  kill_now "$pid"
  show_stderr plenwick-held
fi
xdotool keyup a 2>/dev/null

# --- The screen savers under wine -----------------------------------------------
# /s: topmost and borderless over the screen, the picture in it; a move of
# the mouse by 2 px goes unnoticed, a key, a move by 20 px, a button or a
# turn of the wheel ends it with 0.
for entry in "velorin $velorin_scr ^Velorin$ key" "plenwick $plenwick_scr ^Plenwick$ move" \
  "velorin $velorin_scr ^Velorin$ wheel" "plenwick $plenwick_scr ^Plenwick$ button"; do
  read -r program scr title ending <<<"$entry"
  name=$(basename "$scr")
  xdotool mousemove 100 100 2>/dev/null
  launch "$program-scr" wine "$scr" /s
  if window_named "$title" 60 "$pid"; then
    window=$wid
    sleep 2
    seen=$(placed "$window")
    check "$name /s covers the screen: ${seen}" test "$seen" = "0,0 ${screen_width}x${screen_height}"
    import -window root "$program-scr.png" 2>/dev/null
    read -r lit coloured <<<"$(lit "$program-scr.png")"
    if [ "$program" = velorin ]; then
      check "$name /s shows stars: ${lit} lit pixels, ${coloured} not grey" test "$lit" -gt 20 -a "$coloured" -eq 0
    else
      check "$name /s shows coloured discs: ${coloured} coloured pixels" test "$coloured" -gt 20
    fi
    xdotool mousemove 102 101 2>/dev/null
    sleep 1
    check "$name /s goes on after the mouse moved 2 px" kill -0 "$pid"
    case $ending in
      key) xdotool key a 2>/dev/null; what="key" ;;
      move) xdotool mousemove 120 100 2>/dev/null; what="20 px move of the mouse" ;;
      wheel) xdotool click 5 2>/dev/null; what="turn of the wheel" ;;
      button) xdotool click 1 2>/dev/null; what="click" ;;
    esac
    ended_status "$pid" 10 || kill_now "$pid"
    check "$name /s ends on a $what with status 0 (status ${status})" test "$status" = 0
  else
    not_ok "$name /s opens its window"
    kill_now "$pid"
    show_stderr "$program-scr"
  fi
done

# /s ends when another program takes the focus: here an X client's window,
# activated by the window manager.
launch velorin-scr-focus wine "$velorin_scr" /s
if window_named '^Velorin$' 60 "$pid"; then
  sleep 2
  focus_elsewhere
  ended_status "$pid" 10 || kill_now "$pid"
  check "Velorin.scr /s ends with status 0 when another program takes the focus (status ${status})" test "$status" = 0
  end_focus_taker
else
  not_ok "Velorin.scr /s opens its window (focus case)"
  kill_now "$pid"
  show_stderr velorin-scr-focus
fi

# A form that unloads in its Load (tests/wine/unloading_form.cpp, built
# with the rest): the desktop window and the screen saver (/s) end with 0 at
# once, and the form hears nothing after its Load.
unloading=$build_dir/tests/wine/unloading_form.exe
if [ -f "$unloading" ]; then
  for mode in window /s; do
    log=unloading-${mode#/}
    launch "$log" wine "$unloading" "$mode"
    ended_status "$pid" 20 || kill_now "$pid"
    check "unloading_form.exe $mode ends with status 0 when its form unloads in Load (status ${status})" \
      test "$status" = 0
    events=$(tr -d '\r' <"$artifacts/$log.err" | grep -x 'Load\|Activate\|Timer\|KeyDown' | tr '\n' ' ')
    check "unloading_form.exe $mode: its form got Load and no event after it (events: ${events:-none})" \
      test "$events" = "Load "
  done
else
  not_ok "the build made $unloading"
fi

# /p HWND: a child filling the preview window of a test-only program, which
# then closes its window and waits for the saver to end.
if x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -Werror -municode -static -static-libgcc \
  -static-libstdc++ "$here/preview_parent.cpp" -o preview_parent.exe -lgdi32 >preview_parent.log 2>&1; then
  for scr in "$velorin_scr" "$plenwick_scr"; do
    name=$(basename "$scr")
    timeout 90 wine preview_parent.exe "$scr" 3000 >"preview-$name.out" 2>"preview-$name.err"
    status=$?
    report=$(tr -d '\r' <"preview-$name.out")
    check "$name /p fills the 152x112 preview window with a child of its own" grep -qx 'saver child 152x112' <<<"$report"
    check "$name /p ends with status 0 when the preview window goes (parent said: $(tail -n 1 <<<"$report"))" \
      test "$status" -eq 0 -a "$(tail -n 1 <<<"$report")" = "saver ended 0"
  done
else
  not_ok "the test-only preview program builds"
  sed 's/^/#   /' preview_parent.log
fi

# /c, and no argument (Explorer's "Configure"): a small note that there is
# nothing to set; closing it ends the saver with 0. A /c given no window's
# number says so in the note, also ending with 0. /p with a window that does
# not exist tells the user in a box too (no console shows the line on
# stderr), and ends with 1 once it is closed.
for entry in "$velorin_scr ^Velorin$ 0 /c" "$plenwick_scr ^Plenwick$ 0" "$plenwick_scr ^Plenwick$ 0 /c:abc" \
  "$velorin_scr ^Velorin$ 1 /p 4000000000"; do
  read -r scr title expected arguments <<<"$entry"
  name=$(basename "$scr")
  shown="${arguments:-(no argument)}"
  log="box-$name-${arguments//[^a-z0-9]/_}"
  # shellcheck disable=SC2086  # the arguments are words
  launch "$log" wine "$scr" $arguments
  if window_named "$title" 60 "$pid"; then
    window=$wid
    sleep 1
    seen=$(placed "$window")
    read -r _ size <<<"$seen"
    check "$name $shown shows a small box: ${seen}" test "${size%x*}" -lt "$((screen_width / 2))"
    xdotool windowactivate --sync "$window" key Return 2>/dev/null
    ended_status "$pid" 10 || kill_now "$pid"
    check "$name $shown ends when the box is closed, with status $expected (status ${status})" test "$status" = "$expected"
  else
    not_ok "$name $shown shows its box"
    kill_now "$pid"
    show_stderr "$log"
  fi
done
line=$(tr -d '\r' <"$artifacts/box-Velorin.scr-_p_4000000000.err" | grep 'velorin-saver:')
check "Velorin.scr /p 4000000000 also says why on stderr ($line)" \
  contains "$line" "^velorin-saver: cannot use the given window: the preview window 4000000000 is not a window$"

finish
