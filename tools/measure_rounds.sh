# shellcheck shell=bash
# What the measuring tools share: CPU time in nanoseconds and the judgement
# of each subject by its ratio to the lightest peer of the same round.
#
#   source tools/measure_rounds.sh
#   cpu_ns PID                    nanoseconds PID's threads have run so far
#   share_percent NS SECONDS      NS as a share of one core over SECONDS, in %
#   summarize_rounds RESULTS      one line per group and subject (below)
#
# A round is every subject run once, one after the other; the rounds are
# repeated, so that a change of the machine's load falls on all alike. A
# figure of one run is only compared with figures of the same round: the
# machine is shared and its load moves by tens of percent within minutes.
#
# RESULTS has one line a run:
#   ROUND GROUP SUBJECT SECONDS PART_NS... PEAK_KB
# GROUP is what the run was measured at (a screen size, a scale), the parts
# are the subject's processes (the program, its X server or compositor, ...)
# and their sum is the run's cost.

# cpu_ns PID: the time on a CPU of every thread of PID, in nanoseconds: the
# first field of each thread's schedstat (the scheduler's own count, where
# /proc/PID/stat has only clock ticks of 10 ms). 0 once PID is gone.
cpu_ns() {
  local sum=0 field rest file
  for file in /proc/"$1"/task/*/schedstat; do
    [ -r "$file" ] && read -r field rest <"$file" 2>/dev/null || continue
    sum=$((sum + field))
  done
  echo "$sum"
}

# share_percent NS SECONDS: NS over SECONDS as a share of one core, in %.
share_percent() { awk -v ns="$1" -v s="$2" 'BEGIN { printf "%.3f", 100 * ns / (s * 1e9) }'; }

# machine_load: the load averages and running tasks from /proc/loadavg.
machine_load() { awk '{ print $1 " " $2 " " $3 " (" $4 " running)" }' /proc/loadavg; }

# summarize_rounds RESULTS: for each group (in order of first appearance)
# and subject (likewise), one line:
#   GROUP SUBJECT CPU% RATIO RATIO_LOW RATIO_HIGH PART%... PEAK_MB
# CPU% is the median over rounds of the run's share of one core, RATIO the
# median over rounds of the run's cost divided by the cheapest peer's in the
# same round and group (RATIO_LOW-RATIO_HIGH the range over rounds), the
# PART% the median share of each part, PEAK_MB the largest peak seen. The
# peers are the subjects named in PEERS (default: qix rocks probe); a round
# with none of them gives no ratio ("-"); a peer's run that cost nothing
# (it never started drawing) is not taken for the lightest.
summarize_rounds() {
  awk -v peers="${PEERS:-qix rocks probe}" '
    function median(list, n,    i, j, v, a) {
      split(list, a, " ")
      for (i = 2; i <= n; i++) { v = a[i]; for (j = i - 1; j >= 1 && a[j] > v; j--) a[j + 1] = a[j]; a[j + 1] = v }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    BEGIN { np = split(peers, p, " "); for (i = 1; i <= np; i++) is_peer[p[i]] = 1 }
    {
      round = $1; group = $2; subject = $3; seconds = $4; parts = NF - 5; total = 0
      for (i = 5; i < NF; i++) total += $i
      if (!(group in seen_group)) { seen_group[group] = 1; groups[++ng] = group }
      key = group SUBSEP subject
      if (!(key in seen)) { seen[key] = 1; order[group, ++ns[group]] = subject }
      cost[key, round] = total; rounds[key] = rounds[key] " " round
      share[key] = share[key] " " 100 * total / (seconds * 1e9); n[key]++
      for (i = 1; i <= parts; i++) part[key, i] = part[key, i] " " 100 * $(i + 4) / (seconds * 1e9)
      nparts[key] = parts
      if ($NF > peak[key]) peak[key] = $NF
      if (is_peer[subject] && total > 0 && (!((group, round) in lightest) || total < lightest[group, round])) lightest[group, round] = total
    }
    END {
      for (g = 1; g <= ng; g++) for (s = 1; s <= ns[groups[g]]; s++) {
        group = groups[g]; subject = order[group, s]; key = group SUBSEP subject
        split(substr(rounds[key], 2), rs, " "); ratios = ""; k = 0; lo = ""; hi = ""
        for (r in rs) if ((group, rs[r]) in lightest && lightest[group, rs[r]] > 0) {
          v = cost[key, rs[r]] / lightest[group, rs[r]]; ratios = ratios " " v; k++
          if (lo == "" || v < lo) lo = v; if (hi == "" || v > hi) hi = v
        }
        line = sprintf("%s %s %.2f", group, subject, median(substr(share[key], 2), n[key]))
        line = line (k ? sprintf(" %.2f %.2f %.2f", median(substr(ratios, 2), k), lo, hi) : " - - -")
        for (i = 1; i <= nparts[key]; i++) line = line sprintf(" %.2f", median(substr(part[key, i], 2), n[key]))
        print line sprintf(" %.1f", peak[key] / 1024)
      }
    }' "$1"
}
