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
command -v readelf >/dev/null || { echo "FAIL: readelf is not installed (binutils)" >&2; exit 1; }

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

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for program in velorin plenwick; do
  binary=${executables[$program]}
  notes=$(readelf --notes --wide "$binary") || { fail "$program: readelf --notes failed"; continue; }
  note=$(printf '%s\n' "$notes" | awk '
    /^Displaying notes found in:/ { in_section = ($NF == ".note.package") }
    in_section && $1 == "FDO" && $3 == "FDO_PACKAGING_METADATA" { sub(/.*Packaging Metadata: /, ""); print }')
  if [ -z "$note" ]; then
    fail "$program: no FDO package-metadata note in .note.package; readelf shows:"$'\n'"$notes"
    continue
  fi
  # Our texts need no escapes, so the object is plain "key":"value" pairs.
  if ! [[ $note =~ ^\{\"[A-Za-z]+\":\"[^\"\\]*\"(,\"[A-Za-z]+\":\"[^\"\\]*\")*\}$ ]]; then
    fail "$program: the note is not a flat JSON object of strings: $note"
    continue
  fi
  actual=$(printf '%s' "$note" | grep -o '"[A-Za-z]*":"[^"]*"' | sed 's/^"\([^"]*\)":"\(.*\)"$/\1=\2/' | sort)
  expected=$(printf '%s\n%s\n' "$common_fields" "${program_fields[$program]}" | sort)
  if [ "$actual" != "$expected" ]; then
    fail "$program: note fields differ (< expected, > found):"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
  fi

  if ! readelf --segments --wide "$binary" | awk '
      /^Program Headers:/ { headers = 1; next }
      headers && /^ +Type / { next }
      headers && /^ +[A-Z_]+ / { type[count++] = $1; next }
      headers && /^$/ { headers = 0 }
      /Section to Segment mapping:/ { mapping = 1; next }
      mapping && /^ +[0-9]+ / {
        for (i = 2; i <= NF; i++) if ($i == ".note.package" && type[$1 + 0] == "NOTE") found = 1
      }
      END { exit !found }'; then
    fail "$program: .note.package is not in a NOTE segment"
  fi
done

[ "$failures" -eq 0 ] && echo "package notes: both executables carry their version record"
exit $((failures > 0))
