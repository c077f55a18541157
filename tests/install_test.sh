#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, as a user installs: exactly the
# files below and nothing else, each what the desktop expects of it.
#
#   install_test.sh BUILD_DIR

set -u
[ $# -eq 1 ] || { echo "usage: install_test.sh BUILD_DIR" >&2; exit 2; }
build=$1
# shellcheck source-path=SCRIPTDIR source=harness/tap.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness/tap.sh"
require_commands desktop-file-validate file readelf

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
log=$(cmake --install "$build" --prefix "$prefix" 2>&1)
verdict "cmake --install $build --prefix $prefix" "$log"

programs=(velorin plenwick)
icon_sizes=(16 32 48)
# Each program's AppStream component id.
declare -A metainfo_id=([velorin]=invalid.velorin.Velorin [plenwick]=invalid.velorin.Plenwick)

expected=$(for program in "${programs[@]}"; do
  echo "bin/$program"
  echo "share/applications/$program.desktop"
  echo "share/metainfo/${metainfo_id[$program]}.metainfo.xml"
  for size in "${icon_sizes[@]}"; do echo "share/icons/hicolor/${size}x$size/apps/$program.png"; done
  echo "share/man/man6/$program.6.gz"
  echo "share/doc/$program/copyright"
  echo "share/doc/$program/changelog.gz"
  # The screen saver.
  echo "libexec/xscreensaver/$program-saver"
  echo "share/xscreensaver/config/$program-saver.xml"
  echo "share/applications/screensavers/$program-saver.desktop"
  echo "share/man/man6/$program-saver.6.gz"
done | sort)
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ]
verdict "the install tree holds exactly the $(echo "$expected" | wc -l) files expected" \
  "(< expected, > installed)"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"

# The value of KEY in the [Desktop Entry] group of FILE.
entry_value() { sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$2"'=//p}' "$1"; }

for program in "${programs[@]}"; do
  binary=$prefix/bin/$program
  check "$program: bin/$program is executable" test -x "$binary"
  # Both executables stripped as a package would be, yet still carrying their version note.
  for executable in "bin/$program" "libexec/xscreensaver/$program-saver"; do
    sections=$(readelf --sections --wide "$prefix/$executable" 2>&1)
    file -b "$prefix/$executable" | grep -q ', stripped' && ! grep -q ' \.comment ' <<<"$sections" &&
      grep -q ' \.note\.package ' <<<"$sections"
    verdict "$program: $executable is stripped, without .comment, with its .note.package" \
      "$(file -b "$prefix/$executable"); sections: $(grep -o ' \.[a-z.]*comment \| \.note\.package ' <<<"$sections" | tr -d '\n')"
  done

  entry=$prefix/share/applications/$program.desktop
  validation=$(desktop-file-validate "$entry" 2>&1) && [ -z "$validation" ]
  verdict "$program: $program.desktop validates cleanly" "$validation"
  # The menu starts this program, shows its icon (installed under its name)
  # and matches its window: the programs set WM_CLASS to their own name.
  for key in Exec Icon StartupWMClass; do
    value=$(entry_value "$entry" "$key")
    [ "$value" = "$program" ]
    verdict "$program: $program.desktop has $key=$program" "$key=$value"
  done

  for size in "${icon_sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/$program.png
    kind=$(file -b "$icon")
    [[ $kind == "PNG image data, $size x $size, 8-bit grayscale"* ]]
    verdict "$program: the ${size}x$size icon is a grey-scale PNG of that size" "$kind"
  done

  page=$prefix/share/man/man6/$program.6.gz
  zcat "$page" 2>/dev/null | grep -q "^\.TH ${program^^} 6 "
  verdict "$program: $program.6.gz is its section 6 page" "$(zcat "$page" 2>&1 | grep -m1 '^\.TH')"

  # The package version is one text: the changelog's top entry and the
  # executable's version record agree.
  changelog=$prefix/share/doc/$program/changelog.gz
  logged=$(zcat "$changelog" 2>/dev/null | sed -n "1s/^$program (\([^)]*\)) .*/\1/p")
  noted=$(readelf --notes --wide "$binary" 2>/dev/null | grep -o '"version":"[^"]*"' | cut -d'"' -f4)
  [ -n "$logged" ] && [ "$logged" = "$noted" ]
  verdict "$program: the changelog's version is the version record's" "changelog '$logged', version record '$noted'"
  # The licence goes with the program.
  cmp -s "$prefix/share/doc/$program/copyright" "$(dirname "${BASH_SOURCE[0]}")/../packaging/copyright"
  verdict "$program: share/doc/$program/copyright is packaging/copyright" "$(head -n 2 "$prefix/share/doc/$program/copyright")"
done

# The screen savers: the same version record as the program, an entry for
# xscreensaver-settings, one for MATE's saver naming the installed
# executable, and a manual page giving the ~/.xscreensaver line.
for program in "${programs[@]}"; do
  saver=$prefix/libexec/xscreensaver/$program-saver
  label=${program^}
  saver_note=$(readelf --notes --wide "$saver" 2>&1 | grep -o '"version":"[^"]*"')
  program_note=$(readelf --notes --wide "$prefix/bin/$program" 2>&1 | grep -o '"version":"[^"]*"')
  [ -x "$saver" ] && [ -n "$saver_note" ] && [ "$saver_note" = "$program_note" ]
  verdict "$program-saver: executable, with $program's version record" "$saver_note, $program: $program_note"

  settings=$prefix/share/xscreensaver/config/$program-saver.xml
  # xscreensaver-settings finds the file by the command's name and runs it with --root.
  grep -q "^<screensaver name=\"$program-saver\" _label=\"$label\">$" "$settings" &&
    grep -q '^  <command arg="--root"/>$' "$settings" && grep -q '<_description>' "$settings" &&
    ! grep -q -e '<number' -e '<boolean' -e '<select' "$settings"
  verdict "$program-saver.xml is a settings file for $program-saver with no options" "$(head -n 3 "$settings" 2>&1)"

  entry=$prefix/share/applications/screensavers/$program-saver.desktop
  # The category Screensaver is in no main menu, which the validator notes
  # as a hint: that is what keeps the savers out of the application menus.
  validation=$(desktop-file-validate "$entry" 2>&1 | grep -v ': hint: value "Screensaver;" for key "Categories"')
  [ -z "$validation" ]
  verdict "$program-saver.desktop validates cleanly" "$validation"
  [ "$(entry_value "$entry" Exec)" = "$saver --root" ] && [ "$(entry_value "$entry" TryExec)" = "$saver" ] &&
    [ "$(entry_value "$entry" Categories)" = "Screensaver;" ] && [ "$(entry_value "$entry" Name)" = "$label" ]
  verdict "$program-saver.desktop starts $saver --root as the screen saver $label" "$(grep -E '^(Exec|TryExec|Categories|Name)=' "$entry" 2>&1)"

  page=$prefix/share/man/man6/$program-saver.6.gz
  text=$(zcat "$page" 2>&1)
  grep -q "^\.TH ${program^^}-SAVER 6 " <<<"$text" &&
    grep -qF "programs: \"$label\" $program-saver --root \\\\n\\\\" <<<"$text"
  verdict "$program-saver.6.gz is its section 6 page with the ~/.xscreensaver line" "$(grep -m1 '^\.TH' <<<"$text")"
done

finish
