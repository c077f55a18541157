#!/usr/bin/env bash
# Makes each program's Debian package into a temporary folder, as README
# says, and checks it: its name, a version equal to the version record of the
# executable it holds, the X11, Wayland and libdecor runtimes among the
# dependencies dpkg-shlibdeps found and no SDL2, libdecor's cairo plugin
# recommended, the summary and description kept in common/programs.txt, only that
# program's files and its screen saver's, and no lintian error. Prints what
# lintian said.
#
#   package_test.sh BUILD_DIR SOURCE_DIR

set -u
[ $# -eq 2 ] || { echo "usage: package_test.sh BUILD_DIR SOURCE_DIR" >&2; exit 2; }
build=$1
descriptions=$2/common/programs.txt
for tool in cpack dpkg-deb dpkg-shlibdeps lintian readelf; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (tools/install-deps --test)" >&2; exit 1; }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

programs=(velorin plenwick)
debs=()
for program in "${programs[@]}"; do
  log=$(cd "$build" && cpack --config "packaging/$program.cpack" -B "$out/$program" 2>&1) ||
    { fail "cpack for $program:"$'\n'"$log"; continue; }
  shopt -s nullglob
  found=("$out/$program"/*.deb)
  shopt -u nullglob
  [ ${#found[@]} -eq 1 ] || { fail "$program: cpack made ${#found[@]} packages: ${found[*]}"; continue; }
  deb=${found[0]}
  debs+=("$deb")

  [ "$(dpkg-deb -f "$deb" Package)" = "$program" ] || fail "$program: package is named $(dpkg-deb -f "$deb" Package)"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libx11-6 libwayland-client0 libdecor-0-0; do
    [[ $depends =~ (^|, )$library( |,|$) ]] || fail "$program: Depends lacks $library: $depends"
  done
  [[ $depends != *libsdl2* ]] || fail "$program: Depends still names SDL2: $depends"
  [ "$(dpkg-deb -f "$deb" Recommends)" = libdecor-0-plugin-1-cairo ] ||
    fail "$program: Recommends is '$(dpkg-deb -f "$deb" Recommends)', not libdecor-0-plugin-1-cairo"

  # The synopsis line, then the long description folded into lines that start with a space.
  control=$(dpkg-deb -f "$deb" Description)
  wanted_summary=$(sed -n "s/^$program\.summary = //p" "$descriptions")
  # The description, then (after a " ." line) the screen saver's paragraph.
  wanted_description="$(sed -n "s/^$program\.description = //p" "$descriptions") . $(
    sed -n "s/^$program\.saver_description = //p" "$descriptions")"
  [ "$(head -n 1 <<<"$control")" = "$wanted_summary" ] ||
    fail "$program: package synopsis '$(head -n 1 <<<"$control")', not '$wanted_summary'"
  [ "$(tail -n +2 <<<"$control" | sed 's/^ //' | tr '\n' ' ' | sed 's/ $//')" = "$wanted_description" ] ||
    fail "$program: package description differs from common/programs.txt:"$'\n'"$control"
  ! tail -n +2 <<<"$control" | grep -q '.\{81\}' || fail "$program: description lines over 80 characters"

  contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }')
  other_files=$(echo "$contents" | grep -v -E "/$program(-saver)?([./]|$)")
  [ -z "$other_files" ] || fail "$program: package holds files not of $program:"$'\n'"$other_files"

  unpacked=$out/$program/unpacked
  dpkg-deb -x "$deb" "$unpacked"
  noted=$(readelf --notes --wide "$unpacked/usr/bin/$program" 2>/dev/null | grep -o '"version":"[^"]*"' | cut -d'"' -f4)
  version=$(dpkg-deb -f "$deb" Version)
  [ -n "$noted" ] && [ "$version" = "$noted" ] ||
    fail "$program: package version $version, version record of its executable '$noted'"
  # The screen saver rides along: where xscreensaver looks for it, with its
  # entries for xscreensaver-settings and for MATE's and Xfce's savers; the
  # shared-memory extension's library is among the dependencies, and the
  # daemon is suggested, not required (MATE and Xfce have savers of their own).
  suggests=$(dpkg-deb -f "$deb" Suggests)
  [[ $suggests =~ (^|, )xscreensaver( |,|$) ]] || fail "$program: Suggests lacks xscreensaver: '$suggests'"
  [[ $depends =~ (^|, )libxext6( |,|$) ]] || fail "$program: Depends lacks libxext6: $depends"
  [[ $depends =~ (^|, )xscreensaver( |,|$) ]] && fail "$program: Depends on xscreensaver: $depends"
  for file in "./usr/libexec/xscreensaver/$program-saver" "./usr/share/xscreensaver/config/$program-saver.xml" \
    "./usr/share/applications/screensavers/$program-saver.desktop" "./usr/share/man/man6/$program-saver.6.gz"; do
    grep -qxF "$file" <<<"$contents" || fail "$program: package lacks $file"
  done
  saver_noted=$(readelf --notes --wide "$unpacked/usr/libexec/xscreensaver/$program-saver" 2>/dev/null |
    grep -o '"version":"[^"]*"' | cut -d'"' -f4)
  [ "$saver_noted" = "$version" ] || fail "$program-saver: version record '$saver_noted', package $version"
  exec_line=$(grep '^Exec=' "$unpacked/usr/share/applications/screensavers/$program-saver.desktop" 2>/dev/null)
  [ "$exec_line" = "Exec=/usr/libexec/xscreensaver/$program-saver --root" ] ||
    fail "$program-saver.desktop: '$exec_line', not the installed saver with --root"
  echo "$(basename "$deb"): Depends: $depends; Suggests: $suggests"
done

if [ ${#debs[@]} -gt 0 ]; then
  # As root lintian warns that it runs as root; that line is not about the packages.
  report=$(lintian --fail-on error --display-info "${debs[@]}" 2>&1)
  status=$?
  report=$(echo "$report" | grep -v '^running with root privileges is not recommended!$')
  echo "lintian:${report:+$'\n'$report}"
  [ $status -eq 0 ] || fail "lintian reports errors (status $status)"
fi

exit $((failures > 0))
