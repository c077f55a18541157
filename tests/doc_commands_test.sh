#!/usr/bin/env bash
# The commands the README and the pages under docs/ show in their ```sh
# blocks still work as shown. Each command is read from the Markdown
# (continued lines joined) and looked up in the table below: it either runs
# here, in a scratch folder where build/release is the build under test, or
# the table says why it cannot run without a desktop or root's say over the
# system (and which test or CI step runs it instead). A command the table
# does not know runs too, so a new command is tried the day it is written.
# A line ending in "# Debian N" is for that release only.
#
#   doc_commands_test.sh SOURCE_DIR BUILD_DIR

set -u
[ $# -eq 2 ] || { echo "usage: doc_commands_test.sh SOURCE_DIR BUILD_DIR" >&2; exit 2; }
source_dir=$1
build=$(cd "$2" && pwd)
# shellcheck source-path=SCRIPTDIR source=harness/tap.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness/tap.sh"

# What each kind of command is: "ERE<TAB>not run: WHY" or "ERE<TAB>OUTPUT",
# where the command runs and its standard output must match the ERE OUTPUT
# (empty: any output). The first row that matches wins.
tab=$'\t'
rules=(
  "^bash tools/install-deps${tab}not run: it installs Debian packages; tools/fresh-root-check runs the set-up commands in fresh roots"
  "^cmake --preset windows${tab}not run: the cross build is the windows_build test's"
  "^cmake --preset ${tab}not run: it configures a build tree; tools/fresh-root-check runs the set-up commands in fresh roots"
  "^apt install ${tab}not run: it installs into this system"
  "^(gsettings|mate-screensaver-command) ${tab}not run: it talks to a MATE session; the mate_saver test runs it"
  "^(xfconf-query|xfce4-screensaver-command) ${tab}not run: it talks to an Xfce session; the xfce_saver test runs it"
  "^swayidle ${tab}not run: it needs a Wayland session; the wayland_saver test runs it"
  "^build/release/tools/render --help\$${tab}^usage: render "
  "^build/release/([a-z]+)/([a-z]+-saver) --help\$${tab}^usage: [a-z]+-saver "
  "^readelf --notes ${tab}\\.note\\.package"
  "^lintian ${tab}^\$"
)

# commands PAGE: "LINE<TAB>COMMAND" for each command in PAGE's sh blocks.
commands() {
  awk -v tab="$tab" '
    /^```sh$/ { block = 1; next }
    block && /^```$/ { block = 0; next }
    !block { next }
    { line = (pending == "" ? NR : start); if (pending == "") start = NR }
    /\\$/ { pending = pending substr($0, 1, length($0) - 1); next }
    { text = pending $0; pending = ""; sub(/^[ \t]+/, "", text)
      if (text != "" && text !~ /^#/) print start tab text }' "$1"
}

release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID%%.*}")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The README's set-up section gives the two commands CI reads from it.
setup=$(awk '/^## / { on = ($0 ~ /^## Set-up on a fresh Debian 12 or 13 machine/) } on' "$source_dir/README.md" >"$scratch/setup.md"
  commands "$scratch/setup.md" | wc -l)
[ "$setup" = 2 ]
verdict "README.md's set-up section shows two commands, as tools/fresh-root-check reads them" "$setup"

ran_all=0
for page in "$source_dir/README.md" "$source_dir"/docs/*.md; do
  name=${page#"$source_dir/"}
  shown=$(commands "$page")
  [ -n "$shown" ] || continue
  # Each page's commands in order, in a folder of their own: build/release
  # is the build under test, and the presets find it there.
  here=$scratch/${name//\//-}
  mkdir -p "$here/build" && ln -s "$build" "$here/build/release" && cp "$source_dir/CMakePresets.json" "$here/"
  ran=0
  while IFS=$tab read -r line command; do
    what="$name:$line: $command"
    if [[ $command =~ \#\ Debian\ ([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" != "$release" ]; then
      not_applicable "$what" "for Debian ${BASH_REMATCH[1]}; this is Debian $release"
      continue
    fi
    expected=
    for rule in "${rules[@]}"; do
      [[ $command =~ ${rule%%"$tab"*} ]] && { expected=${rule#*"$tab"}; break; }
    done
    if [[ $expected == "not run: "* ]]; then
      not_applicable "$what" "${expected#not run: }"
      continue
    fi
    run=$command
    # A Debug build is not fortified (glibc fortifies optimised code only):
    # hardening-check is told so, and lintian's note of it is left out below.
    [ "$build_type" = Debug ] && run=${run//hardening-check /hardening-check --nofortify }
    # An install goes under the scratch folder, at the prefix shown.
    [[ $run == "cmake --install "* ]] && run="DESTDIR=$here/stage $run"
    out=$(cd "$here" && bash -c "$run" 2>"$here/stderr")
    status=$?
    [ "$build_type" = Debug ] && [[ $command == lintian* ]] &&
      out=$(grep -v -E '^I: [a-z]+: hardening-no-fortify-functions ' <<<"$out")
    ran=$((ran + 1))
    [ "$status" = 0 ] && [[ $out =~ $expected ]]
    verdict "$what" "status $status, output: $(head -c 600 <<<"$out") $(head -c 600 "$here/stderr")"
  done <<<"$shown"
  ran_all=$((ran_all + ran))
done
[ "$ran_all" -ge 8 ]
verdict "the pages show at least eight commands that run here" "$ran_all ran"

# Every relative link of the pages leads to a file of the tree.
for page in "$source_dir/README.md" "$source_dir"/docs/*.md; do
  name=${page#"$source_dir/"}
  missing=$(grep -o -E '\]\([^)#: ]+' "$page" | sed 's/^](//' | sort -u | while read -r target; do
    [ -e "$(dirname "$page")/$target" ] || echo "$target"
  done)
  [ -z "$missing" ]
  verdict "$name: every relative link leads to a file" "missing: $missing"
done

# What the install command shown put under its prefix.
staged=$scratch/docs-packaging.md/stage/usr/local
check "the install shown puts velorin and its saver under /usr/local" \
  test -x "$staged/bin/velorin" -a -x "$staged/libexec/xscreensaver/velorin-saver"

finish
