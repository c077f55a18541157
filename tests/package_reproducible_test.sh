#!/usr/bin/env bash
# The Debian packages do not depend on who makes them, where or when: each
# program's package from the build under test (umask 022, UTC, locale C) must
# be byte for byte the package of a second build made from a copy of the
# source at another path, later, by another packager: the copy readable by
# its owner only (as a clone made under umask 077 is, templates 0600
# included), configured, built and packaged under umask 077, at UTC+14, in
# locale C.UTF-8. Both with the same SOURCE_DATE_EPOCH (the commit's time;
# package_test.sh checks that this is the default). Prints how they differ
# (diffoscope if it is installed). And an install of that second build, made
# under umask 002, has folders 0755 and files 0644 or 0755.
#
#   package_reproducible_test.sh BUILD_DIR SOURCE_DIR

set -u
[ $# -eq 2 ] || { echo "usage: package_reproducible_test.sh BUILD_DIR SOURCE_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
# shellcheck source-path=SCRIPTDIR source=harness/tap.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness/tap.sh"
require_commands cmake cpack dpkg-deb ar tar cmp

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) ||
  epoch=$(date -d "$(sed -n 's/^ -- .*  //p' "$source_dir/packaging/changelog.in")" +%s)
export SOURCE_DATE_EPOCH=$epoch

programs=(velorin plenwick)
for program in "${programs[@]}"; do
  log=$(cd "$build" && umask 022 && TZ=UTC LC_ALL=C cpack --config "packaging/$program.cpack" -B "$out/first/$program" 2>&1)
  verdict "$program: the build under test makes its package" "$log"
done

# The second packager: a copy of the source (not its build folders or git
# data) at another path, readable by its owner only.
copy=$out/elsewhere/another/source
mkdir -p "$copy"
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
chmod -R go-rwx "$copy"
modes=$(stat -c %a "$copy/packaging/velorin-saver.desktop.in" "$copy/CMakeLists.txt" | sort -u)
[ "$modes" = 600 ]
verdict "the copy's files are 0600" "$modes"
second=$out/elsewhere/build
log=$(umask 077 && export TZ=XYZ-14 LC_ALL=C.UTF-8 &&
  cmake -S "$copy" -B "$second" -G "$(cached CMAKE_GENERATOR)" -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" \
    -DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)" \
    -DCMAKE_CXX_FLAGS="$(cached CMAKE_CXX_FLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(cached CMAKE_EXE_LINKER_FLAGS)" \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION="$(cached CMAKE_INTERPROCEDURAL_OPTIMIZATION)" \
    -DPACKAGE_MAINTAINER="$(cached PACKAGE_MAINTAINER)" -DPACKAGE_HOMEPAGE="$(cached PACKAGE_HOMEPAGE)" &&
  cmake --build "$second" --target packages 2>&1)
verdict "a second build at another path, under umask 077, makes the packages" "$(tail -n 20 <<<"$log")"

# The same build installed under umask 002, as its owner may install it: no
# file's mode from the 0600 templates, no folder group-writable. (Under umask
# 077 CMake's folders are 0700: it makes them with their mode less the umask.)
prefix=$out/elsewhere/prefix
log=$(umask 002 && cmake --install "$second" --prefix "$prefix" 2>&1)
verdict "the second build installs under umask 002" "$(tail -n 5 <<<"$log")"
bad_modes=$(cd "$prefix" && find . -mindepth 1 \( \( -type d ! -perm 0755 \) -o \( -type f ! -perm 0644 ! -perm 0755 \) \) \
  -exec stat -c '%a %n' {} +)
[ -f "$prefix/share/applications/screensavers/velorin-saver.desktop" ] && [ -z "$bad_modes" ]
verdict "that install's folders are 0755 and its files 0644 or 0755" "$bad_modes"

for program in "${programs[@]}"; do
  shopt -s nullglob
  first=("$out/first/$program"/*.deb)
  again=("$second/packages/${program}_"*.deb)
  shopt -u nullglob
  if [ ${#first[@]} -ne 1 ] || [ ${#again[@]} -ne 1 ]; then
    not_ok "$program: one package from each build (saw: ${first[*]} and ${again[*]})"
    continue
  fi
  if cmp -s "${first[0]}" "${again[0]}"; then
    ok "$program: the two packages are the same bytes, $(basename "${first[0]}")"
    continue
  fi
  not_ok "$program: the two packages are the same bytes"
  if command -v diffoscope >/dev/null; then
    diffoscope "${first[0]}" "${again[0]}" 2>&1 | head -n 60 | sed 's/^/# /'
  else
    diff <(ar tv "${first[0]}"; dpkg-deb -c "${first[0]}") <(ar tv "${again[0]}"; dpkg-deb -c "${again[0]}") |
      head -n 40 | sed 's/^/# /'
  fi
done

finish
