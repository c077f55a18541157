#!/usr/bin/env bash
# The measuring tools' judgement of a subject (tools/measure_rounds.sh): the
# ratio is taken to the cheapest peer of the same round and group, its
# median over rounds is what counts, and a load that moves between rounds
# does not move it; CPU time is read in nanoseconds.
#
#   tests/measure_rounds_test.sh

set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=harness/tap.sh
source "$here/harness/tap.sh"
# shellcheck source=tools/measure_rounds.sh
source "$here/../tools/measure_rounds.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# field GROUP SUBJECT COLUMN: one column of the summary line of a subject.
field() { summarize_rounds "$work/results" | awk -v g="$1" -v s="$2" -v c="$3" '$1 == g && $2 == s { print $c }'; }

# Three rounds at one size, the load rising from round to round: every cost
# doubles, so only a ratio within the round stays put. Columns: ROUND GROUP
# SUBJECT SECONDS PROGRAM_NS SERVER_NS PEAK_KB.
cat >"$work/results" <<'R'
0 1920x1080 ours 10 60000000 40000000 10240
0 1920x1080 qix 10 50000000 30000000 4096
0 1920x1080 rocks 10 70000000 30000000 5120
1 1920x1080 ours 10 120000000 80000000 12288
1 1920x1080 qix 10 100000000 60000000 4096
1 1920x1080 rocks 10 140000000 60000000 5120
2 1920x1080 ours 10 240000000 160000000 11264
2 1920x1080 qix 10 300000000 200000000 4096
2 1920x1080 rocks 10 280000000 120000000 5120
R
# Round 0 and 1: ours 100 / qix 80 = 1.25; round 2: 400 / rocks 400 = 1.00.
# Pooled over rounds (700 / min(560, 620) ns) it would be 1.25 too, but the
# median of the per-round share (2.0 %) and the range tell them apart.
rows=(
  "the ratio's median is over the rounds' own cheapest peers|1920x1080 ours 4|1.25"
  "the range runs from the lowest round to the highest|1920x1080 ours 5|1.00"
  "the range's top|1920x1080 ours 6|1.25"
  "the share of one core is the median over the rounds, in %|1920x1080 ours 3|2.00"
  "the program's own share is its median|1920x1080 ours 7|1.20"
  "the server's share likewise|1920x1080 ours 8|0.80"
  "the peak is the largest seen, in MB|1920x1080 ours 9|12.0"
  "a peer is measured too, 1.00 in the round it was the cheapest|1920x1080 rocks 5|1.00"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name where want <<<"$row"
  read -r group subject column <<<"$where"
  got=$(field "$group" "$subject" "$column")
  [ "$got" = "$want" ]
  verdict "$name ($want)" "got '$got'"
done

# Two groups in the same rounds each have their own lightest; a peer that
# cost nothing (it never drew) is not the lightest; a group with no peer
# gives no ratio.
cat >"$work/results" <<'R'
0 1920x1080 ours 1 300 0 1
0 1920x1080 qix 1 200 0 1
0 3840x2160 ours 1 600 0 1
0 3840x2160 qix 1 0 0 1
0 3840x2160 rocks 1 400 0 1
0 1920x1080@2 ours 1 500 0 1
R
[ "$(field 1920x1080 ours 4)" = 1.50 ]
verdict "each group is set against its own peers" "got '$(field 1920x1080 ours 4)'"
[ "$(field 3840x2160 ours 4)" = 1.50 ]
verdict "a peer's empty run is not the lightest" "got '$(field 3840x2160 ours 4)'"
[ "$(field 1920x1080@2 ours 4)" = - ]
verdict "no peer in the group, no ratio" "got '$(field 1920x1080@2 ours 4)'"
PEERS="ours" summarize_rounds "$work/results" >"$work/summary"
[ "$(awk '$1 == "1920x1080" && $2 == "qix" { print $4 }' "$work/summary")" = 0.67 ]
verdict "PEERS names the peers" "$(tr '\n' '|' <"$work/summary")"

# cpu_ns reads the scheduler's nanoseconds of every thread: a process that
# has spun for a tenth of a second has more than 50 ms and less than a
# minute, and the count only grows.
bash -c 'end=$((SECONDS + 1)); while [ $SECONDS -lt $end ]; do :; done; sleep 5' &
spinner=$!
sleep 1.2
first=$(cpu_ns "$spinner")
sleep 0.2
second=$(cpu_ns "$spinner")
kill "$spinner" 2>/dev/null; wait "$spinner" 2>/dev/null
[ "$first" -gt 50000000 ] && [ "$first" -lt 60000000000 ] && [ "$second" -ge "$first" ]
verdict "cpu_ns counts nanoseconds on a CPU" "first $first, then $second"
[ "$(cpu_ns 999999999)" = 0 ]
verdict "a process that is gone counts 0" "$(cpu_ns 999999999)"
[ "$(share_percent 250000000 10)" = 2.500 ]
verdict "share_percent: 0.25 s over 10 s is 2.5 % of a core" "$(share_percent 250000000 10)"
finish
