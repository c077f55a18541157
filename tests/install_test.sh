#!/usr/bin/env bash
# `cmake --install` into a temporary prefix, as a user installs: exactly the
# files below and nothing else, each what the desktop expects of it.
#
#   install_test.sh BUILD_DIR

set -u
[ $# -eq 1 ] || { echo "usage: install_test.sh BUILD_DIR" >&2; exit 2; }
build=$1
for tool in desktop-file-validate file readelf; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (tools/install-deps --test)" >&2; exit 1; }
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
log=$(cmake --install "$build" --prefix "$prefix" 2>&1) || { echo "$log" >&2; echo "FAIL: cmake --install $build" >&2; exit 1; }

programs=(velorin plenwick)
icon_sizes=(16 32 48)

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

expected=$(for program in "${programs[@]}"; do
  echo "bin/$program"
  echo "share/applications/$program.desktop"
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
[ "$actual" = "$expected" ] ||
  fail "installed files differ (< expected, > installed):"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"

# The value of KEY in the [Desktop Entry] group of FILE.
entry_value() { sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$2"'=//p}' "$1"; }

for program in "${programs[@]}"; do
  binary=$prefix/bin/$program
  [ -x "$binary" ] || fail "bin/$program is not executable"
  # Both executables stripped as a package would be, yet still carrying their version note.
  for executable in "bin/$program" "libexec/xscreensaver/$program-saver"; do
    [ -x "$prefix/$executable" ] || continue
    file -b "$prefix/$executable" | grep -q ', stripped' ||
      fail "$executable is not stripped: $(file -b "$prefix/$executable")"
    sections=$(readelf --sections --wide "$prefix/$executable")
    ! grep -q ' \.comment ' <<<"$sections" || fail "$executable keeps its .comment section"
    grep -q ' \.note\.package ' <<<"$sections" || fail "$executable lost its .note.package section"
  done

  entry=$prefix/share/applications/$program.desktop
  if [ -f "$entry" ]; then
    validation=$(desktop-file-validate "$entry" 2>&1) && [ -z "$validation" ] ||
      fail "$program.desktop does not validate cleanly: $validation"
    # The menu starts this program, shows its icon (installed under its name)
    # and matches its window: the programs set WM_CLASS to their own name.
    for key in Exec Icon StartupWMClass; do
      value=$(entry_value "$entry" "$key")
      [ "$value" = "$program" ] || fail "$program.desktop: $key=$value, not $program"
    done
  fi

  for size in "${icon_sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/$program.png
    [ -f "$icon" ] || continue
    file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit grayscale" ||
      fail "$program ${size}x$size icon is $(file -b "$icon")"
  done

  page=$prefix/share/man/man6/$program.6.gz
  [ -f "$page" ] && { zcat "$page" | grep -q "^\.TH ${program^^} 6 "; } || fail "$program.6.gz is not its section 6 page"

  # The package version is one text: the changelog's top entry and the
  # executable's version record agree.
  changelog=$prefix/share/doc/$program/changelog.gz
  if [ -f "$changelog" ] && [ -x "$binary" ]; then
    logged=$(zcat "$changelog" | sed -n "1s/^$program (\([^)]*\)) .*/\1/p")
    noted=$(readelf --notes --wide "$binary" | grep -o '"version":"[^"]*"' | cut -d'"' -f4)
    [ -n "$logged" ] && [ "$logged" = "$noted" ] ||
      fail "$program: changelog version '$logged' differs from the version record's '$noted'"
  fi
done

# The screen savers: the same version record as the program, an entry for
# xscreensaver-settings, one for MATE's and Xfce's savers naming the
# installed executable, and a manual page giving the ~/.xscreensaver line.
for program in "${programs[@]}"; do
  saver=$prefix/libexec/xscreensaver/$program-saver
  label=${program^}
  [ -x "$saver" ] || { fail "libexec/xscreensaver/$program-saver is not executable"; continue; }
  [ "$(readelf --notes --wide "$saver" | grep -o '"version":"[^"]*"')" = \
    "$(readelf --notes --wide "$prefix/bin/$program" | grep -o '"version":"[^"]*"')" ] ||
    fail "$program-saver does not carry $program's version record"

  settings=$prefix/share/xscreensaver/config/$program-saver.xml
  if [ -f "$settings" ]; then
    # xscreensaver-settings finds the file by the command's name and runs it with --root.
    grep -q "^<screensaver name=\"$program-saver\" _label=\"$label\">$" "$settings" &&
      grep -q '^  <command arg="--root"/>$' "$settings" && grep -q '<_description>' "$settings" &&
      ! grep -q -e '<number' -e '<boolean' -e '<select' "$settings" ||
      fail "$program-saver.xml is not a settings file for $program-saver with no options"
  fi

  entry=$prefix/share/applications/screensavers/$program-saver.desktop
  if [ -f "$entry" ]; then
    # The category Screensaver is in no main menu, which the validator notes
    # as a hint: that is what keeps the savers out of the application menus.
    validation=$(desktop-file-validate "$entry" 2>&1 | grep -v ': hint: value "Screensaver;" for key "Categories"')
    [ -z "$validation" ] || fail "$program-saver.desktop does not validate cleanly: $validation"
    [ "$(entry_value "$entry" Exec)" = "$saver --root" ] && [ "$(entry_value "$entry" TryExec)" = "$saver" ] &&
      [ "$(entry_value "$entry" Categories)" = "Screensaver;" ] && [ "$(entry_value "$entry" Name)" = "$label" ] ||
      fail "$program-saver.desktop does not start $saver --root as the screen saver $label"
  fi

  page=$prefix/share/man/man6/$program-saver.6.gz
  if [ -f "$page" ]; then
    text=$(zcat "$page")
    grep -q "^\.TH ${program^^}-SAVER 6 " <<<"$text" &&
      grep -qF "programs: \"$label\" $program-saver --root \\\\n\\\\" <<<"$text" ||
      fail "$program-saver.6.gz is not its section 6 page with the ~/.xscreensaver line"
  fi
done

[ "$failures" -eq 0 ] && echo "install tree: ${#programs[@]} programs, $(echo "$actual" | wc -l) files as expected"
exit $((failures > 0))
