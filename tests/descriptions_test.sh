#!/usr/bin/env bash
# Each program is described in one wording, kept in common/programs.txt:
# the README, the desktop entry and the manual page say exactly that (the
# Debian package's description is checked in package_test.sh).
#
#   descriptions_test.sh SOURCE_DIR BUILD_DIR

set -u
[ $# -eq 2 ] || { echo "usage: descriptions_test.sh SOURCE_DIR BUILD_DIR" >&2; exit 2; }
source_dir=$1
build=$2
failures=0
check() {  # description, condition...
  local what=$1; shift
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; failures=$((failures + 1)); fi
}
# text PROGRAM KEY: the wording kept for it.
text() { sed -n "s/^$1\.$2 = //p" "$source_dir/common/programs.txt"; }
# flat FILE: the file as one line, with Markdown's bold marks and roff's
# line breaks out of the way.
flat() { sed 's/\*\*//g' "$1" | tr '\n' ' ' | tr -s ' '; }
contains() { [[ $1 == *"$2"* ]]; }

readme=$(flat "$source_dir/README.md")
for program in velorin plenwick; do
  summary=$(text "$program" summary)
  description=$(text "$program" description)
  check "$program: programs.txt has a summary and a description" test -n "$summary" -a -n "$description"
  check "$program: README.md gives the description" contains "$readme" "$description"
  comment=$(sed -n 's/^Comment=//p' "$build/packaging/$program.desktop")
  check "$program: the desktop entry's Comment is the description" [ "$comment" = "$description" ]
  page=$build/packaging/$program.6
  check "$program: the manual page's NAME line is the summary" grep -qxF "$program \\- $summary" "$page"
  check "$program: the manual page gives the description" contains "$(flat "$page")" "$description"
done
echo "$failures failed"
[ "$failures" = 0 ]
