#!/usr/bin/env bash
# The frame renderer as a user calls it: refused arguments give status 2, the
# usage on stderr and no file; good ones give the frames asked for, silently.
set -u
render=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=harness/tap.sh
source "$here/harness/tap.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
no_files() { [ -z "$(find "$work" -mindepth 1 -not -name readonly -print -quit)" ]; }

mkdir -p "$work/readonly" && chmod 555 "$work/readonly"
refused=(
  ""
  "starfield --size 8x8 --frames 1 --out $work/o"
  "velorin --size 0x8 --frames 1 --out $work/o"
  "velorin --size 8x8 --frames 0 --out $work/o"
  "velorin --size 8x8 --frames x --out $work/o"
  "velorin --size 16385x8 --frames 1 --out $work/o"
  "velorin --size 8x8 --out $work/o"
  "velorin --size 8x8 --frames 1"
  "velorin --size 8x8 --frames 1 --out /proc/none/o"
  "velorin --size 8x8 --frames 1 --out $work/readonly/o"
)
# Root writes anywhere, so the read-only case only means something for others.
[ "$(id -u)" = 0 ] && unset 'refused[9]'
for arguments in "${refused[@]}"; do
  # shellcheck disable=SC2086
  "$render" $arguments >"$work/stdout" 2>"$work/stderr"
  status=$?
  check "refused: '$arguments' exits 2 (got $status)" [ "$status" = 2 ]
  check "refused: '$arguments' prints the usage" grep -q '^usage: render' "$work/stderr"
  rm -f "$work/stdout" "$work/stderr"
  check "refused: '$arguments' writes no file" no_files
done

for flag in --help -h; do
  "$render" "$flag" >"$work/stdout" 2>"$work/stderr"
  status=$?
  check "$flag exits 0 (got $status)" [ "$status" = 0 ]
  check "$flag prints the usage on stdout and nothing on stderr" \
    bash -c "grep -q '^usage: render' '$work/stdout' && [ ! -s '$work/stderr' ]"
  rm -f "$work/stdout" "$work/stderr"
  check "$flag writes no file" no_files
done

"$render" velorin --size 64x40 --frames 6 --every 3 --out "$work/frames/deep" >"$work/stdout" 2>&1
check "frames 0, 3 and 6 written, nothing printed" \
  [ "$(cd "$work/frames/deep" && echo *)" = "frame-000000.png frame-000003.png frame-000006.png" -a ! -s "$work/stdout" ]
check "frames are 64x40 RGB PNGs" \
  bash -c "file '$work/frames/deep/frame-000003.png' | grep -q 'PNG image data, 64 x 40, 8-bit/color RGB'"
"$render" velorin --size 64x40 --frames 6 --every 0 --out "$work/none"
check "--every 0 writes no picture" [ ! -e "$work/none" ] || [ -z "$(ls -A "$work/none")" ]

# A disk that fills up mid-run: the failure is reported with a non-zero
# status, and every file under a final name is a whole picture.
full=$work/full
mkdir -p "$full"
if mount -t tmpfs -o size=48k tmpfs "$full" 2>/dev/null; then
  "$render" velorin --size 640x400 --frames 200 --out "$full/out" 2>"$work/stderr"
  status=$?
  check "full disk: exits non-zero (got $status)" [ "$status" != 0 ]
  check "full disk: says why" grep -q 'No space left on device' "$work/stderr"
  check "full disk: no partial file left" [ -z "$(find "$full/out" -name '*.partial')" ]
  whole=yes
  for picture in "$full/out"/*.png; do
    identify "$picture" >/dev/null 2>&1 || whole=no
  done
  check "full disk: every frame written is a whole PNG" [ "$whole" = yes ]
  umount "$full"
else
  skip "full disk" "cannot mount a small file system here"
fi

finish
