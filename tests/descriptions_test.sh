#!/usr/bin/env bash
# Each program is described in one wording, kept in common/programs.txt:
# the README, the desktop entry and the manual page say exactly that (the
# Debian package's description is checked in package_test.sh). And the
# licence is said once too: LICENSE, the Debian copyright file
# (packaging/copyright, machine-readable), the README and the manual pages
# agree on it.
#
#   descriptions_test.sh SOURCE_DIR BUILD_DIR

set -u
[ $# -eq 2 ] || { echo "usage: descriptions_test.sh SOURCE_DIR BUILD_DIR" >&2; exit 2; }
source_dir=$1
build=$2
# shellcheck source-path=SCRIPTDIR source=harness/tap.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness/tap.sh"

# text PROGRAM KEY: the wording kept for it.
text() { sed -n "s/^$1\.$2 = //p" "$source_dir/common/programs.txt"; }
# flat FILE: the file as one line, with Markdown's bold marks and roff's
# line breaks out of the way.
flat() { sed 's/\*\*//g' "$1" | tr '\n' ' ' | tr -s ' '; }
# has_text TEXT PART: TEXT contains PART as it stands.
has_text() { [[ $1 == *"$2"* ]]; }

readme=$(flat "$source_dir/README.md")
for program in velorin plenwick; do
  summary=$(text "$program" summary)
  description=$(text "$program" description)
  check "$program: programs.txt has a summary and a description" test -n "$summary" -a -n "$description"
  check "$program: README.md gives the description" has_text "$readme" "$description"
  comment=$(sed -n 's/^Comment=//p' "$build/packaging/$program.desktop")
  [ "$comment" = "$description" ]
  verdict "$program: the desktop entry's Comment is the description" "$comment"
  page=$build/packaging/$program.6
  check "$program: the manual page's NAME line is the summary" grep -qxF "$program \\- $summary" "$page"
  check "$program: the manual page gives the description" has_text "$(flat "$page")" "$description"
done

# --- The licence ------------------------------------------------------------------
holder="the Velorin and Plenwick developers"
licence=$source_dir/LICENSE
copyright=$source_dir/packaging/copyright
[ "$(head -n 1 "$licence")" = "MIT License" ] && grep -qxF "Copyright (c) 2026 $holder" "$licence"
verdict "LICENSE is the MIT licence, copyright 2026 $holder" "$(head -n 3 "$licence")"

# The copyright file in Debian's format: one paragraph for every file, the
# licence by its Debian name (Expat is the MIT licence's), and its text, as
# a stand-alone License paragraph, word for word LICENSE's permission text.
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]
verdict "packaging/copyright is in the machine-readable format" "$(head -n 1 "$copyright")"
files_paragraph=$(awk '/^Files:/ { on = 1 } on && /^$/ { exit } on' "$copyright")
[ "$files_paragraph" = "Files: *
Copyright: 2026 $holder
License: Expat" ]
verdict "packaging/copyright: every file, copyright 2026 $holder, licence Expat" "$files_paragraph"
stated=$(awk '/^License: Expat$/ { n++ } n == 2 && !/^License:/ { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' "$copyright")
permission=$(tail -n +5 "$licence")
[ -n "$stated" ] && [ "$stated" = "$permission" ]
verdict "packaging/copyright: its Expat text is LICENSE's" "$(diff <(echo "$permission") <(echo "$stated"))"

section=$(awk '/^## / { on = ($0 == "## Licence") } on' "$source_dir/README.md" | tr '\n' ' ')
has_text "$section" "MIT licence" && has_text "$section" "Copyright (c) 2026 $holder" && has_text "$section" "LICENSE"
verdict "README.md's Licence section names the MIT licence, the holder and LICENSE" "${section:-no such section}"
for page in velorin velorin-saver plenwick plenwick-saver; do
  page_text=$(flat "$build/packaging/$page.6")
  has_text "$page_text" "Copyright 2026 $holder. Published under the MIT licence"
  verdict "$page(6) gives the copyright and the licence" "$(grep -A2 '^\.SH COPYRIGHT' "$build/packaging/$page.6")"
done

finish
