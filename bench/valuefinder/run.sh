#!/usr/bin/env bash
# Times the value finder's START and continue passes against the plain
# tools that read the same inputs, at 1, 16 and 64 MiB, with peak memory.
#   bench/valuefinder/run.sh [path/to/qvn_bench] [sizes in MiB...]
# Without a program it builds one (Release) in /tmp/qvn-bench-build. The
# files go to $BENCH_DIR (default /var/tmp); each run is repeated three
# times and the fastest counts (other work on the machine adds noise).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
bench="${1:-}"
if [ -n "$bench" ] && [ -x "$bench" ]; then
  shift
else
  [ -z "$bench" ] && [ $# -gt 0 ] && shift
  cmake -S "$repo" -B /tmp/qvn-bench-build -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF >/dev/null
  cmake --build /tmp/qvn-bench-build -j "$(nproc)" --target qvn_bench >/dev/null
  bench=/tmp/qvn-bench-build/bin/qvn_bench
fi
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 16 64)
repeat=${REPEAT:-3}

work="$(mktemp -d "${BENCH_DIR:-/var/tmp}/qvn_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
out="$work/results.tsv"
: >"$out"

# m SIZE LABEL [prepare-command --] command...: the fastest of the runs,
# the largest peak memory, and the pass's own time when it tells one.
m() {
  local size=$1 label=$2; shift 2
  local best="" bestpass="" peak=0 line t kib pass
  for _ in $(seq "$repeat"); do
    [ -n "${PREPARE:-}" ] && eval "$PREPARE"
    line=$("$bench" measure "$label" "$work/stdout" -- "$@" 2>/dev/null)
    t=$(cut -f2 <<<"$line"); kib=$(cut -f3 <<<"$line")
    pass=$(awk -F'\t' '$1 == "pass" { print $2 }' "$work/stdout")
    if [ -z "$best" ] || awk "BEGIN { exit !($t < $best) }"; then best=$t; bestpass=$pass; fi
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  printf '%s\t%s\t%s\t%s\t%s\n' "$size" "$label" "$best" "$peak" "${bestpass:--}" >>"$out"
}

for mib in "${sizes[@]}"; do
  d="$work/$mib"
  mkdir -p "$d"
  "$bench" make "$d" "$mib"
  n=$((mib * 1048576))
  cat "$d/save.bin" "$d/save2.bin" >/dev/null
  PREPARE="" m "$mib" plain_writer "$bench" plain "$d" "$n"
  rm -f "$d/plain.txt"
  PREPARE="" m "$mib" start_mode1 "$bench" start "$d" 1
  cp "$d/plk_adr.tmp" "$d/list.keep"
  cp "$d/sav_tm.sav" "$d/snap.keep"
  PREPARE="" m "$mib" cmp_l cmp -l "$d/sav_tm.sav" "$d/save2.bin"
  PREPARE="" m "$mib" wc_l wc -l "$d/plk_adr.tmp"
  restore="cp '$d/list.keep' '$d/plk_adr.tmp'; cp '$d/snap.keep' '$d/sav_tm.sav'"
  PREPARE="$restore" m "$mib" continue_mode2_plus "$bench" continue "$d" 2 + "$n"
  PREPARE="$restore" m "$mib" continue_mode2_equal "$bench" continue "$d" 2 = "$n"
  rm -rf "$d"
done

awk -F'\t' '
  { t[$1","$2] = $3; mem[$1","$2] = $4; pass[$1","$2] = $5; if (!($1 in seen)) { seen[$1]; order[++n] = $1 } }
  END {
    split("plain_writer start_mode1 cmp_l wc_l continue_mode2_plus continue_mode2_equal", runs, " ")
    printf "%-5s %-22s %10s %10s %10s\n", "MiB", "run", "process s", "pass s", "peak MiB"
    for (i = 1; i <= n; i++)
      for (j = 1; j <= 6; j++) {
        k = order[i]","runs[j]
        printf "%-5s %-22s %10.3f %10s %10.1f\n", order[i], runs[j], t[k], pass[k], mem[k] / 1024
      }
    print ""
    for (i = 1; i <= n; i++) {
      s = order[i]; peers = t[s",cmp_l"] + t[s",wc_l"]
      printf "%s MiB: continue(+) / (cmp -l + wc -l) = %.2f (pass alone %.2f); continue(=) / peers = %.2f; START / plain writer = %.2f (goals: <= 2)\n", \
        s, t[s",continue_mode2_plus"] / peers, pass[s",continue_mode2_plus"] / peers, t[s",continue_mode2_equal"] / peers, \
        t[s",start_mode1"] / t[s",plain_writer"]
    }
    if (n > 1) {
      a = order[1]; b = order[n]
      printf "peak memory %s -> %s MiB: START %+.1f MiB, continue %+.1f MiB (goal: within 8)\n", a, b, \
        (mem[b",start_mode1"] - mem[a",start_mode1"]) / 1024, (mem[b",continue_mode2_plus"] - mem[a",continue_mode2_plus"]) / 1024
    }
  }' "$out"
