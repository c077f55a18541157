# shellcheck shell=bash
# TAP lines for the shell tests: one "ok - NAME" or "not ok - NAME" a check,
# and a closing plan line.
#
#   source tests/harness/tap.sh
#   require_commands xdotool xprop ...; make_artifacts NAME
#   [ "$status" = 0 ]; verdict "it ends with status 0" "$status"
#   check "the file is there" test -f "$file"
#   finish
#
# finish exits 1 if any check failed. make_artifacts sets artifacts, where the
# runs of runs.sh keep their output and the screenshots of pixels.sh go.

# --- Setting up -------------------------------------------------------------

# require_commands CMD...: exit 2, naming the first one missing, unless every CMD is installed.
require_commands() {
  local cmd
  for cmd in "$@"; do
    command -v "$cmd" >/dev/null ||
      { echo "$0: $cmd is not installed; bash tools/install-deps --test installs it" >&2; exit 2; }
  done
}

# skip_all WHY: the whole test cannot run here: TAP's "1..0 # skip: WHY" and
# exit 77, which CTest counts as skipped. In CI (VELORIN_CI=1, set by
# tools/fresh-root-check) every test can run, so there a skip is a failure:
# a "not ok" line saying why and exit 1.
skip_all() {
  if [ "${VELORIN_CI:-0}" != 0 ]; then
    echo "not ok - the test runs here (it cannot: $1)"
    echo "1..1"
    exit 1
  fi
  echo "1..0 # skip: $1"
  exit 77
}

# make_artifacts NAME: artifacts := $WINDOW_TEST_ARTIFACTS (made if needed), else a fresh NAME.XXXXXX temporary folder; exit 2 on failure.
make_artifacts() {
  if [ -n "${WINDOW_TEST_ARTIFACTS:-}" ]; then
    artifacts=$WINDOW_TEST_ARTIFACTS
    mkdir -p "$artifacts" || exit 2
  else
    artifacts=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 2
  fi
}

# --- Checks -----------------------------------------------------------------

checks=0
failures=0
# ok NAME: count a check that passed and print its line.
ok() { checks=$((checks + 1)); echo "ok - $1"; _tap_recorded=1; }
# not_ok NAME: count a check that failed and print its line.
not_ok() { checks=$((checks + 1)); failures=$((failures + 1)); echo "not ok - $1"; _tap_recorded=1; }
# skip NAME WHY: count a check that cannot be made here, as TAP's "# skip";
# in CI (VELORIN_CI=1), where every check can be made, as a failure, as
# skip_all does there.
skip() {
  if [ "${VELORIN_CI:-0}" != 0 ]; then
    not_ok "$1 (it cannot be checked here: $2)"
    return
  fi
  checks=$((checks + 1))
  echo "ok - $1 # skip: $2"
  _tap_recorded=1
}
# not_applicable NAME WHY: count a check that no machine can make for this
# row's subject (a window manager without the state it is about, a
# compositor that lets no client read its screen, a release whose
# compositor lacks the protocol), as TAP's "# skip", in CI too: unlike skip,
# WHY is about what is tried, not about what this machine has.
not_applicable() {
  checks=$((checks + 1))
  echo "ok - $1 # skip: $2"
  _tap_recorded=1
}
# verdict NAME SEEN: ok when the command just before it succeeded, else not ok showing the value SEEN.
#
# SEEN is often a command substitution ("$(lit "$shot")"), and bash sets $?
# to the status of the last one in a command's arguments before the command
# runs: read there, $? would be what SEEN's command returned, not the check's.
# So a DEBUG trap (run before each command, ahead of its expansions) keeps the
# status of every command but those inside verdict itself, and verdict reads
# that. functrace makes the trap reach the tests' own functions too.
#
# A verdict right after another verdict (or check, ok, not_ok, skip,
# not_applicable), with no
# command between them, would read that one's status, which is 0 whatever
# was seen: such a verdict is not ok. ok, not_ok, skip and not_applicable set _tap_recorded,
# and the trap clears it on the next command that is not a call of a
# function (the commands inside the function are the check). The commands of
# a subshell, ( ... ), are out of the trap's reach: a check is written in
# { ... } or a function.
_tap_status=0
_tap_recorded=0
set -o functrace
trap '_tap_rc=$?
case ${FUNCNAME[0]:-} in
  verdict | ok | not_ok | skip | not_applicable) ;;
  *) _tap_status=$_tap_rc
     declare -F -- "${BASH_COMMAND%% *}" >/dev/null 2>&1 || _tap_recorded=0 ;;
esac' DEBUG
verdict() {
  local rc=$_tap_status
  if [ "$_tap_recorded" = 1 ]; then
    not_ok "$1 (no check of its own: nothing ran since the check before it)"
  elif [ "$rc" -eq 0 ]; then
    ok "$1"
  else
    not_ok "$1 (saw: $2)"
  fi
}
# check NAME COMMAND...: ok when COMMAND succeeds, else not ok.
check() {
  local name=$1
  shift
  if "$@"; then ok "$name"; else not_ok "$name"; fi
}
# contains TEXT PATTERN: the text has a line matching the extended regex (for check).
contains() { grep -Eq -- "$2" <<<"$1"; }
# finish: print the plan line and where the artifacts are; exit 1 if a check failed, else 0.
finish() {
  echo "1..$checks"
  [ -n "${artifacts:-}" ] && echo "# screenshots and logs in $artifacts"
  [ "$failures" -eq 0 ] || { echo "# $failures of $checks checks failed"; exit 1; }
  exit 0
}
