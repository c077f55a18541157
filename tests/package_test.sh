#!/usr/bin/env bash
# Makes each program's Debian package into a temporary folder, as README
# says, and checks it: its name, a version equal to the version record of the
# executable it holds, the X11, Wayland and libdecor runtimes among the
# dependencies dpkg-shlibdeps found and no SDL2, nothing recommended (libdecor
# recommends its own plugin), the summary and description kept in
# common/programs.txt, only that program's files and its screen saver's, the
# licence in Debian's copyright file, the maintainer the build was given, its
# AppStream entry (valid to appstreamcli, naming the package's desktop entry
# and executable, with programs.txt's texts), and nothing at all from lintian
# --pedantic -I -E. The packages are made under
# umask 077 and without SOURCE_DATE_EPOCH, as a packager may make them: every
# folder must still be 0755, every file 0644 (0755 for the executables), each
# member of the ar archive 0644, and every time stamp the time of the commit
# built. Each executable must pass hardening-check. Prints what lintian,
# appstreamcli and hardening-check said.
#
#   package_test.sh BUILD_DIR SOURCE_DIR

set -u
[ $# -eq 2 ] || { echo "usage: package_test.sh BUILD_DIR SOURCE_DIR" >&2; exit 2; }
build=$1
source_dir=$2
descriptions=$source_dir/common/programs.txt
# shellcheck source-path=SCRIPTDIR source=harness/tap.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness/tap.sh"
require_commands cpack dpkg-deb dpkg-shlibdeps lintian readelf appstreamcli ar tar file hardening-check

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The maintainer the build was configured with.
maintainer=$(sed -n 's/^PACKAGE_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")

# The time every file in the packages must carry: the commit's, or outside
# a git checkout the changelog's.
if epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null); then epoch_from=commit
else epoch=$(date -d "$(sed -n 's/^ -- .*  //p' "$source_dir/packaging/changelog.in")" +%s); epoch_from=changelog
fi
stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
# What hardening-check may not ask for here. glibc checks calls only in
# optimised code: a Debug build is not fortified. Control-flow protection
# (x86's IBT and shadow stack) needs every object linked to be marked for it,
# and Debian's C start files (Scrt1.o, crti.o; Debian 12 and 13) are not, so no
# program linked on Debian has it: dpkg itself fails that check. Branch
# protection is arm64's.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
hardening_options=(--nocfprotection)
[ "$build_type" = Debug ] && hardening_options+=(--nofortify)
[ "$(uname -m)" != aarch64 ] && hardening-check --help 2>&1 | grep -q -- --nobranchprotection &&
  hardening_options+=(--nobranchprotection)

programs=(velorin plenwick)
# Each program's AppStream component id.
declare -A metainfo_id=([velorin]=invalid.velorin.Velorin [plenwick]=invalid.velorin.Plenwick)
debs=()
for program in "${programs[@]}"; do
  log=$(cd "$build" && umask 077 && env -u SOURCE_DATE_EPOCH cpack --config "packaging/$program.cpack" -B "$out/$program" 2>&1) ||
    { not_ok "$program: cpack makes its package"; sed 's/^/# /' <<<"$log"; continue; }
  shopt -s nullglob
  found=("$out/$program"/*.deb)
  shopt -u nullglob
  [ ${#found[@]} -eq 1 ] || { not_ok "$program: cpack makes one package (it made ${#found[@]}: ${found[*]})"; continue; }
  deb=${found[0]}
  debs+=("$deb")
  ok "$program: cpack makes one package, $(basename "$deb")"

  [ "$(dpkg-deb -f "$deb" Package)" = "$program" ]
  verdict "$program: the package is named $program" "$(dpkg-deb -f "$deb" Package)"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libx11-6 libwayland-client0 libdecor-0-0; do
    [[ $depends =~ (^|, )$library( |,|$) ]]
    verdict "$program: Depends has $library" "$depends"
  done
  [[ $depends != *libsdl2* ]]
  verdict "$program: Depends names no SDL2" "$depends"
  # libdecor-0-0 recommends its cairo plugin itself; the X11 window needs none.
  [ -z "$(dpkg-deb -f "$deb" Recommends)" ]
  verdict "$program: the package recommends nothing" "$(dpkg-deb -f "$deb" Recommends)"
  [ -n "$maintainer" ] && [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ]
  verdict "$program: the maintainer is the build's PACKAGE_MAINTAINER, $maintainer" "$(dpkg-deb -f "$deb" Maintainer)"

  # The synopsis line, then the long description folded into lines that start with a space.
  control=$(dpkg-deb -f "$deb" Description)
  wanted_summary=$(sed -n "s/^$program\.summary = //p" "$descriptions")
  # The description, then (after a " ." line) the screen saver's paragraph.
  wanted_description="$(sed -n "s/^$program\.description = //p" "$descriptions") . $(
    sed -n "s/^$program\.saver_description = //p" "$descriptions")"
  [ "$(head -n 1 <<<"$control")" = "$wanted_summary" ]
  verdict "$program: the package synopsis is programs.txt's summary" "$(head -n 1 <<<"$control")"
  [ "$(tail -n +2 <<<"$control" | sed 's/^ //' | tr '\n' ' ' | sed 's/ $//')" = "$wanted_description" ]
  verdict "$program: the package description is programs.txt's" "$control"
  ! tail -n +2 <<<"$control" | grep -q '.\{81\}'
  verdict "$program: no description line over 80 characters" "$(tail -n +2 <<<"$control" | grep '.\{81\}')"

  contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }')
  metainfo=./usr/share/metainfo/${metainfo_id[$program]}.metainfo.xml
  other_files=$(echo "$contents" | grep -v -x -F "$metainfo" | grep -v -E "/$program(-saver)?([./]|$)")
  [ -z "$other_files" ]
  verdict "$program: the package holds only $program's files" "$other_files"

  # Modes and times, made under umask 077 and without SOURCE_DATE_EPOCH.
  listing=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time)
  bad_modes=$(awk '!($1 == "drwxr-xr-x" || $1 == "-rw-r--r--" ||
                     ($1 == "-rwxr-xr-x" && ($NF ~ "^./usr/bin/" || $NF ~ "^./usr/libexec/xscreensaver/")))' <<<"$listing")
  [ -n "$listing" ] && [ -z "$bad_modes" ]
  verdict "$program: every folder is 0755, every file 0644, the executables 0755" "$bad_modes"
  members=$(ar tv "$deb")
  [ "$(awk '$1 != "rw-r--r--"' <<<"$members")" = "" ] && [ "$(wc -l <<<"$members")" -eq 3 ]
  verdict "$program: the three members of the ar archive are 0644" "$members"
  bad_times=$(awk -v stamp="$stamp" '$4 " " substr($5, 1, 8) != stamp' <<<"$listing")
  [ -z "$bad_times" ]
  verdict "$program: every file's time is the $epoch_from's, $stamp UTC" "$(head -n 3 <<<"$bad_times")"

  unpacked=$out/$program/unpacked
  dpkg-deb -x "$deb" "$unpacked"
  # Debian's hardening on every ELF file of the package.
  elf_files=$(cd "$unpacked" && find . -type f -exec file {} + | sed -n 's/: *ELF .*//p' | sort)
  [ "$(wc -w <<<"$elf_files")" -eq 2 ]
  verdict "$program: the package has its two executables" "$elf_files"
  for elf in $elf_files; do
    said=$(hardening-check "${hardening_options[@]}" "$unpacked/$elf" 2>&1)
    verdict "$program: hardening-check ${hardening_options[*]} passes ${elf#.}" "$said"
    sed 's/^/# /' <<<"$said"
  done
  noted=$(readelf --notes --wide "$unpacked/usr/bin/$program" 2>/dev/null | grep -o '"version":"[^"]*"' | cut -d'"' -f4)
  version=$(dpkg-deb -f "$deb" Version)
  [ -n "$noted" ] && [ "$version" = "$noted" ]
  verdict "$program: the package version is its executable's version record" "package $version, record '$noted'"
  # The licence: Debian's copyright file, the source's packaging/copyright.
  cmp -s "$unpacked/usr/share/doc/$program/copyright" "$source_dir/packaging/copyright"
  verdict "$program: /usr/share/doc/$program/copyright is packaging/copyright" \
    "$(head -n 3 "$unpacked/usr/share/doc/$program/copyright" 2>&1)"
  # The AppStream entry software centres list it by: valid (Debian's
  # appstreamcli, without the network), for the desktop entry and the
  # executable the package holds, with the texts of programs.txt.
  check "$program: the package has $metainfo" grep -qxF "$metainfo" <<<"$contents"
  said=$(appstreamcli validate --no-net "$unpacked/${metainfo#./}" 2>&1)
  verdict "$program: appstreamcli validate --no-net passes its metainfo" "$said"
  echo "# appstreamcli on $(basename "$metainfo"):"
  sed 's/^/#   /' <<<"$said"
  xml=$(cat "$unpacked/${metainfo#./}" 2>/dev/null)
  launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' <<<"$xml")
  [ "$launchable" = "$program.desktop" ] && grep -qxF "./usr/share/applications/$launchable" <<<"$contents"
  verdict "$program: the metainfo launches the package's desktop entry, $program.desktop" "launchable '$launchable'"
  binary=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' <<<"$xml")
  [ "$binary" = "$program" ] && grep -qxF "./usr/bin/$binary" <<<"$contents"
  verdict "$program: the metainfo provides the package's binary, $program" "binary '$binary'"
  for field in "<id>${metainfo_id[$program]}</id>" '<component type="desktop-application">' \
    '<project_license>MIT</project_license>' '<metadata_license>MIT</metadata_license>' \
    '<content_rating type="oars-1.1"/>' '<release version="1.0" '; do
    check "$program: the metainfo has $field" grep -qF -- "$field" <<<"$xml"
  done
  summary=$(sed -n 's|.*<summary>\(.*\)</summary>.*|\1|p' <<<"$xml")
  [ "${summary,}" = "$wanted_summary" ] && [[ ${summary:0:1} == [[:upper:]] ]]
  verdict "$program: the metainfo summary is programs.txt's, capitalized" "$summary"
  first_para=$(sed -n 's|.*<p>\(.*\)</p>.*|\1|p' <<<"$xml" | head -n 1)
  [ "$first_para" = "$(sed -n "s/^$program\.description = //p" "$descriptions")" ]
  verdict "$program: the metainfo description starts with programs.txt's description" "$first_para"

  # The screen saver rides along: where xscreensaver (and MATE's saver)
  # looks for it, with its entries for xscreensaver-settings and for MATE's
  # saver; the shared-memory extension's library is among the dependencies,
  # and the daemon is suggested, not required (MATE has a saver of its own).
  suggests=$(dpkg-deb -f "$deb" Suggests)
  [[ $suggests =~ (^|, )xscreensaver( |,|$) ]]
  verdict "$program: Suggests has xscreensaver" "$suggests"
  [[ $depends =~ (^|, )libxext6( |,|$) ]] && ! [[ $depends =~ (^|, )xscreensaver( |,|$) ]]
  verdict "$program: Depends has libxext6 and not xscreensaver" "$depends"
  for file in "./usr/libexec/xscreensaver/$program-saver" "./usr/share/xscreensaver/config/$program-saver.xml" \
    "./usr/share/applications/screensavers/$program-saver.desktop" "./usr/share/man/man6/$program-saver.6.gz"; do
    check "$program: the package has $file" grep -qxF "$file" <<<"$contents"
  done
  saver_noted=$(readelf --notes --wide "$unpacked/usr/libexec/xscreensaver/$program-saver" 2>/dev/null |
    grep -o '"version":"[^"]*"' | cut -d'"' -f4)
  [ "$saver_noted" = "$version" ]
  verdict "$program-saver: its version record is the package's version" "record '$saver_noted', package $version"
  exec_line=$(grep '^Exec=' "$unpacked/usr/share/applications/screensavers/$program-saver.desktop" 2>/dev/null)
  [ "$exec_line" = "Exec=/usr/libexec/xscreensaver/$program-saver --root" ]
  verdict "$program-saver.desktop starts the installed saver with --root" "$exec_line"
  echo "# $(basename "$deb"): Depends: $depends; Suggests: $suggests"
done

if [ ${#debs[@]} -gt 0 ]; then
  # As root lintian warns that it runs as root; that line is not about the packages.
  # Every tag counts, pedantic and experimental ones too; an override the
  # package carries must be one that is used (lintian reports one that is not).
  report=$(lintian --pedantic --display-info --display-experimental \
    --fail-on error,warning,info,pedantic,experimental "${debs[@]}" 2>&1)
  status=$?
  report=$(echo "$report" | grep -v '^running with root privileges is not recommended!$')
  echo "# lintian --pedantic -I -E:${report:+$'\n'$report}" | sed '2,$s/^/#   /'
  tags=$(grep -E '^[EWIPX]: ' <<<"$report")
  if [ "$build_type" = Debug ]; then
    # Unoptimised, so unfortified (see hardening_options): that tag and only it.
    echo "# a Debug build: lintian's hardening-no-fortify-functions is expected, and left out"
    tags=$(grep -v -E '^I: [a-z]+: hardening-no-fortify-functions ' <<<"$tags")
    # Status 2 is lintian's "found tags"; 1 would be lintian itself failing.
    [ $status -eq 2 ] && status=0
  fi
  [ $status -eq 0 ] && [ -z "$tags" ]
  verdict "lintian --pedantic -I -E reports nothing" "status $status: $tags"
fi

finish
