#!/usr/bin/env bash
# The version record of each built executable, read back with readelf as a
# user would: a note in section .note.package, owner FDO, of the package
# metadata type, whose text is a flat JSON object with exactly the fields
# below; and the section lies in a NOTE segment, so it is loaded with the
# program and core files carry it too.
#
#   package_note_test.sh VELORIN_EXECUTABLE PLENWICK_EXECUTABLE

set -u
[ $# -eq 2 ] || { echo "usage: package_note_test.sh VELORIN PLENWICK" >&2; exit 2; }
# shellcheck source-path=SCRIPTDIR source=harness/tap.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness/tap.sh"
require_commands readelf

common_fields='fileDescription=ScreenSaver
language=US English
languageId=0x0409
type=deb'
declare -A program_fields=(
  [velorin]='fileVersion=1.0.0.1
name=velorin
productName=Velorin 1.0
version=1.0.0.1'
  [plenwick]='fileVersion=1.0.0.0
name=plenwick
productName=Plenwick 1.0
version=1.0.0.0'
)
declare -A executables=([velorin]=$1 [plenwick]=$2)

for program in velorin plenwick; do
  binary=${executables[$program]}
  notes=$(readelf --notes --wide "$binary") || { not_ok "$program: readelf --notes reads $binary"; continue; }
  note=$(printf '%s\n' "$notes" | awk '
    /^Displaying notes found in:/ { in_section = ($NF == ".note.package") }
    in_section && $1 == "FDO" && $3 == "FDO_PACKAGING_METADATA" { sub(/.*Packaging Metadata: /, ""); print }')
  [ -n "$note" ]
  verdict "$program: an FDO package-metadata note in .note.package" "readelf shows: $notes"
  # Our texts need no escapes, so the object is plain "key":"value" pairs.
  [[ $note =~ ^\{\"[A-Za-z]+\":\"[^\"\\]*\"(,\"[A-Za-z]+\":\"[^\"\\]*\")*\}$ ]]
  verdict "$program: the note is a flat JSON object of strings" "$note"
  actual=$(printf '%s' "$note" | grep -o '"[A-Za-z]*":"[^"]*"' | sed 's/^"\([^"]*\)":"\(.*\)"$/\1=\2/' | sort)
  expected=$(printf '%s\n%s\n' "$common_fields" "${program_fields[$program]}" | sort)
  [ "$actual" = "$expected" ]
  verdict "$program: the note has exactly the fields of its version record" \
    "(< expected, > found)"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"

  readelf --segments --wide "$binary" | awk '
      /^Program Headers:/ { headers = 1; next }
      headers && /^ +Type / { next }
      headers && /^ +[A-Z_]+ / { type[count++] = $1; next }
      headers && /^$/ { headers = 0 }
      /Section to Segment mapping:/ { mapping = 1; next }
      mapping && /^ +[0-9]+ / {
        for (i = 2; i <= NF; i++) if ($i == ".note.package" && type[$1 + 0] == "NOTE") found = 1
      }
      END { exit !found }'
  verdict "$program: .note.package lies in a NOTE segment" "$(readelf --segments --wide "$binary" | grep -E '^ +NOTE|\.note')"
done

finish
