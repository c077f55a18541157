# shellcheck shell=bash
# Screenshots, and the pixels in them counted: what is lit (not black), what
# is tinted (not grey), what changed between two, and what is still one of
# the background greys a test put behind a window.
#
#   source tests/harness/runs.sh; source tests/harness/pixels.sh
#   snap NAME; read -r lit tint < <(lit "$shot" 320x200+0+0)
#
# snap writes into $artifacts (make_artifacts of tap.sh).

# screenshot FILE: the whole screen into FILE, then a "# screenshot FILE" line.
screenshot() {
  import -window root "$1"
  echo "# screenshot $1"
}

# snap NAME [DISPLAY]: the whole screen (of DISPLAY, else $DISPLAY) into
# NAME.png in the artifacts; sets shot (no file when import fails).
snap() {
  # shellcheck disable=SC2154  # artifacts is the caller's (make_artifacts)
  shot=$artifacts/$1.png
  timeout 10 import -display "${2:-$DISPLAY}" -window root "$shot" 2>/dev/null || rm -f "$shot"
}

# lit IMAGE [CROP]: "<pixels not black> <of those, pixels not grey>" in CROP (the whole image if none); "0 0" when there is no IMAGE.
lit() {
  [ -f "$1" ] || { echo 0 0; return; }
  local crop=()
  [ -n "${2:-}" ] && crop=(-crop "$2" +repage)
  convert "$1" "${crop[@]}" -depth 8 -format %c histogram:info:- | awk '
    { n = $1 + 0; hex = ""; for (i = 2; i <= NF; i++) if ($i ~ /^#/) hex = substr($i, 2, 6) }
    hex != "000000" { lit += n; if (substr(hex, 1, 2) != substr(hex, 3, 2) || substr(hex, 3, 2) != substr(hex, 5, 2)) tint += n }
    END { print lit + 0, tint + 0 }'
}

# pixel_census IMAGE: "<pixels not black> <of those, not grey> <pure black
# pixels> <colours other than black>" over the whole image.
pixel_census() {
  convert "$1" -depth 8 -format %c histogram:info:- | awk '
    { n = $1 + 0; hex = ""; for (i = 2; i <= NF; i++) if ($i ~ /^#/) hex = substr($i, 2, 6) }
    hex == "000000" { black += n; next }
    { lit += n; colours++
      if (substr(hex, 1, 2) != substr(hex, 3, 2) || substr(hex, 3, 2) != substr(hex, 5, 2)) tint += n }
    END { print lit + 0, tint + 0, black + 0, colours + 0 }'
}
# colours IMAGE: the colours other than black, one per line, sorted.
colours() {
  convert "$1" -depth 8 -format %c histogram:info:- |
    grep -o '#[0-9A-Fa-f]\{6\}' | grep -vi '^#000000$' | sort -u
}

# lit_throughout CROP IMAGE...: how many pixels in CROP are lit (not black)
# in every IMAGE: in pictures of moving dots taken apart in time, what stayed
# behind.
lit_throughout() {
  local crop=$1 image masks=()
  shift
  for image in "$@"; do masks+=(\( "$image" -crop "$crop" +repage -colorspace gray -threshold 0 \)); done
  convert "${masks[@]}" -evaluate-sequence min -format '%[fx:round(mean * w * h)]' info:
}

# changed A B [CROP]: how many pixels differ between two images, in CROP if
# given. compare may print a large count as 1.2e+06; it is given whole.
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

# quarter_crops CROP: the four quarters of CROP (WxH+X+Y), one a line; nothing if CROP is not one.
quarter_crops() {
  local w h x y qw qh
  [[ $1 =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  qw=$((w / 2)) qh=$((h / 2))
  printf '%dx%d+%d+%d\n' "$qw" "$qh" "$x" "$y" "$qw" "$qh" $((x + qw)) "$y" \
    "$qw" "$qh" "$x" $((y + qh)) "$qw" "$qh" $((x + qw)) $((y + qh))
}
# quarters IMAGE CROP: pixels not black in each quarter of CROP, "a b c d".
quarters() {
  local q out=""
  [[ $2 =~ ^[0-9]+x[0-9]+\+[0-9]+\+[0-9]+$ ]] || { echo 0 0 0 0; return; }
  for q in $(quarter_crops "$2"); do
    out="$out $(lit "$1" "$q" | awk '{ print $1 }')"
  done
  echo "${out# }"
}
# quarters_lit IMAGE CROP: 0 when each quarter of CROP has something not black.
quarters_lit() {
  [[ $2 =~ ^[0-9]+x[0-9]+\+[0-9]+\+[0-9]+$ ]] || return 1
  [[ " $(quarters "$1" "$2") " != *" 0 "* ]]
}

# moving_picture NAME KIND A B CROP APART [LEAST_LIT [LEAST_MOVED]]: three
# checks (tap.sh) of a picture shot twice, APART seconds apart, judged in CROP
# (the whole image when empty): in both shots LEAST_LIT (20) to the most that
# KIND lights on black (dots: velorin's 2000 dot pixels; discs: plenwick's 50
# discs of at most 6x6 px, 1800); dots grey or white, discs with at least 10
# coloured pixels in each; at least LEAST_MOVED (10) pixels changed between them.
moving_picture() {
  local name=$1 kind=$2 a=$3 b=$4 crop=$5 apart=$6 least=${7:-20} least_moved=${8:-10}
  local most lit1 tint1 lit2 tint2 moved
  if [ "$kind" = dots ]; then most=2000; else most=1800; fi
  read -r lit1 tint1 < <(lit "$a" "$crop")
  read -r lit2 tint2 < <(lit "$b" "$crop")
  moved=$(changed "$a" "$b" "$crop")
  echo "# $name: ${crop:-the whole image}: $lit1 then $lit2 pixels not black ($tint1 and $tint2 not grey), $moved changed"
  [[ $lit1 -ge $least && $lit1 -le $most && $lit2 -ge $least && $lit2 -le $most ]]
  verdict "$name: $least to $most ${kind%s} pixels on black in both shots" "$lit1 and $lit2 pixels not black"
  if [ "$kind" = dots ]; then
    [[ $tint1 -eq 0 && $tint2 -eq 0 ]]
    verdict "$name: the dots are grey or white" "$tint1 and $tint2 tinted pixels"
  else
    [[ $tint1 -ge 10 && $tint2 -ge 10 ]]
    verdict "$name: the discs are coloured, not only grey" "$tint1 and $tint2 pixels not grey"
  fi
  [[ $moved =~ ^[0-9]+$ && $moved -ge $least_moved ]]
  verdict "$name: the picture moves between shots $apart s apart" "$moved pixels differ"
}

# kind_of PROGRAM: what its picture is made of: dots (velorin) or discs (plenwick).
kind_of() { if [ "$1" = velorin ]; then echo dots; else echo discs; fi; }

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

# --- The background a window should cover -------------------------------------

# unpainted IMAGE CROP: pixels in CROP of the two greys the tests put behind
# a saver's window (#505050 the desktop, #808080 a dialog), which no saver draws.
unpainted() {
  [ -f "$1" ] || { echo "no screenshot"; return; }
  convert "$1" -crop "$2" +repage -depth 8 -format %c histogram:info:- | awk '
    { n = $1 + 0; for (i = 2; i <= NF; i++) if ($i ~ /^#/) hex = substr($i, 2, 6) }
    hex == "505050" || hex == "808080" { grey += n } END { print grey + 0 }'
}

_painted() {
  snap painted
  painted_seen="$(unpainted "$shot" "$1") pixels of the background left"
  [[ $painted_seen == "0 "* ]]
}
# wait_painted CROP SECONDS: 0 once a screenshot shows none of those greys in
# CROP; painted_seen := the last count, for the message.
wait_painted() { wait_until "$2" _painted "$1"; }

_lit_in() {
  local crop total=0 n
  snap "$1"
  for crop in $2; do
    read -r n _ < <(lit "$shot" "$crop")
    total=$((total + n - $(unpainted "$shot" "$crop")))
  done
  [ "$total" -gt 0 ]
}
# wait_lit_in NAME "CROP..." SECONDS: 0 once a screenshot (NAME.png, left in
# shot) shows something neither black nor a background grey in any of the crops.
wait_lit_in() { wait_until "$3" _lit_in "$1" "$2"; }
