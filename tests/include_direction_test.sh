#!/usr/bin/env bash
# The folders stand on one another in one order, and no include goes from a
# folder to one that stands above it: the programs over linux/ (the choice
# of port), linux/ over the ports, the ports over posix/ and the kit, the kit
# over form/, form/ over common/. A port names no other port.
#
#   include_direction_test.sh SOURCE_DIR

set -u
[ $# -eq 1 ] || { echo "usage: include_direction_test.sh SOURCE_DIR" >&2; exit 2; }
source_dir=$1
# shellcheck source-path=SCRIPTDIR source=harness/tap.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness/tap.sh"

# Each folder and the folders its files may include besides its own.
allowed=(
  "common:"
  "platform/form:common"
  "platform/kit:common platform/form"
  "platform/posix:"
  "platform/memory:common platform/form platform/kit"
  "platform/x11:common platform/form platform/kit platform/posix"
  "platform/wayland:common platform/form platform/kit platform/posix"
  "platform/win32:common platform/form platform/kit"
  "platform/linux:common platform/form platform/kit platform/posix platform/x11 platform/wayland"
  "velorin:common platform/form platform/kit"
  "plenwick:common platform/form platform/kit"
)

# included FOLDER: the project folders its files include, one a line.
included() {
  grep -rhoE '^#include "[a-z0-9_]+(/[a-z0-9_]+)?/' "$source_dir/$1" --include='*.cpp' --include='*.h' --include='*.c' |
    sed -E 's/^#include "//; s|/$||' | sort -u
}

for entry in "${allowed[@]}"; do
  folder=${entry%%:*}
  permitted=" $folder ${entry#*:} "
  wrong=()
  while read -r target; do
    [ -n "$target" ] || continue
    # A top-level folder's include is named by its first part (common/icon.h).
    [[ $permitted == *" $target "* || $permitted == *" ${target%%/*} "* ]] || wrong+=("$target")
  done < <(included "$folder")
  if [ ${#wrong[@]} -eq 0 ]; then ok "$folder includes only what it stands on"; else not_ok "$folder includes ${wrong[*]}"; fi
done
check "every platform folder is in the table" bash -c '
  for dir in "$1"/platform/*/; do
    name=platform/$(basename "$dir")
    case " $2 " in *" $name "*) ;; *) echo "missing: $name"; exit 1 ;; esac
  done' _ "$source_dir" "$(printf '%s ' "${allowed[@]%%:*}")"
finish
