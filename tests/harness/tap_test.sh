#!/usr/bin/env bash
# The TAP helpers themselves: verdict takes the status of the check before
# it, whatever the commands in its own arguments return, at the top level
# and inside a test's functions, and fails when there is no check between it
# and the one before; check runs its command; finish counts.
#
#   tests/harness/tap_test.sh

set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A script of the kind the tests are, run on its own: its TAP lines (and
# anything the helpers write on stderr) and status.
run_script() {
  bash -c 'source "$1"; shift; eval "$1"' _ "$here/tap.sh" "$1" 2>&1
}

failures=0
# expect NAME SCRIPT WANTED_OUTPUT WANTED_STATUS
expect() {
  local output status
  output=$(run_script "$2")
  status=$?
  if [ "$output" = "$3" ] && [ "$status" = "$4" ]; then
    echo "ok - $1"
  else
    echo "not ok - $1"
    printf '# got (status %s):\n%s\n' "$status" "$output" | sed '2,$s/^/#   /'
    failures=$((failures + 1))
  fi
}

# Each case: a check passing or failing, then verdict with a SEEN made by a
# command that succeeds or fails.
cases=0
while IFS='|' read -r name script wanted status; do
  [ -n "$name" ] || continue
  cases=$((cases + 1))
  expect "$name" "$script" "$(printf '%b' "$wanted")" "$status"
done <<'EOF_CASES'
failed check, SEEN from a command that succeeds|false; verdict a "$(true)"; finish|not ok - a (saw: )\n1..1\n# 1 of 1 checks failed|1
passed check, SEEN from a command that fails|true; verdict a "$(false)"; finish|ok - a\n1..1|0
failed check inside a function|f() { [ 1 = 2 ]; verdict a "$(echo seen)"; }; f; finish|not ok - a (saw: seen)\n1..1\n# 1 of 1 checks failed|1
passed check inside a function|f() { [ 1 = 1 ]; verdict a "$(false)"; }; f; finish|ok - a\n1..1|0
status of a function's return|f() { return 3; }; f; verdict a "$(f)"; finish|not ok - a (saw: )\n1..1\n# 1 of 1 checks failed|1
two verdicts in a row read their own checks|false; verdict a x; true; verdict b "$(false)"; finish|not ok - a (saw: x)\nok - b\n1..2\n# 1 of 2 checks failed|1
a second verdict with no check between fails|true; verdict a x; verdict b y; finish|ok - a\nnot ok - b (no check of its own: nothing ran since the check before it)\n1..2\n# 1 of 2 checks failed|1
a verdict right after check fails|check a true; verdict b y; finish|ok - a\nnot ok - b (no check of its own: nothing ran since the check before it)\n1..2\n# 1 of 2 checks failed|1
a verdict right after ok or skip fails|VELORIN_CI=0; ok a; verdict b y; skip c z; verdict d w; finish|ok - a\nnot ok - b (no check of its own: nothing ran since the check before it)\nok - c # skip: z\nnot ok - d (no check of its own: nothing ran since the check before it)\n1..4\n# 2 of 4 checks failed|1
a function holding only a verdict, called twice|f() { verdict a x; }; true; f; f; finish|ok - a\nnot ok - a (no check of its own: nothing ran since the check before it)\n1..2\n# 1 of 2 checks failed|1
a function as the check between two verdicts|g() { [ 1 = 1 ]; }; true; verdict a x; g; verdict b y; finish|ok - a\nok - b\n1..2|0
a group as the check between two verdicts|true; verdict a x; { [ 1 = 2 ]; }; verdict b y; finish|ok - a\nnot ok - b (saw: y)\n1..2\n# 1 of 2 checks failed|1
an assignment as the check between two verdicts, with nothing on stderr|true; verdict a x; v=1; verdict b y; finish|ok - a\nok - b\n1..2|0
check runs its command|check a false; check b true; finish|not ok - a\nok - b\n1..2\n# 1 of 2 checks failed|1
skip counts as a check, not a failure|VELORIN_CI=0; skip a "no display"; finish|ok - a # skip: no display\n1..1|0
in CI a skip is a failure|VELORIN_CI=1; skip a "no display"; ok b; finish|not ok - a (it cannot be checked here: no display)\nok - b\n1..2\n# 1 of 2 checks failed|1
a check that does not apply counts as passed, in CI too|VELORIN_CI=1; not_applicable a "the window manager has no such state"; finish|ok - a # skip: the window manager has no such state\n1..1|0
a verdict right after not_applicable fails|not_applicable a z; verdict b y; finish|ok - a # skip: z\nnot ok - b (no check of its own: nothing ran since the check before it)\n1..2\n# 1 of 2 checks failed|1
in CI a skip is followed by no verdict of its own|VELORIN_CI=1; skip a "no display"; verdict b y; finish|not ok - a (it cannot be checked here: no display)\nnot ok - b (no check of its own: nothing ran since the check before it)\n1..2\n# 2 of 2 checks failed|1
EOF_CASES

echo "1..$cases"
[ "$failures" = 0 ]
