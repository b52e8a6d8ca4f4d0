#!/usr/bin/env bash
# Times the value finder's START and continue passes against the plain
# tools that read and write the same bytes, at 1, 16 and 64 MiB, with peak
# memory; every figure is a ratio with its peers from the same run.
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
    # What earlier runs left for the disk goes out before the clock starts.
    sync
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
  # The first START finds no working files, a repeated one replaces them.
  PREPARE="rm -f '$d/plk_adr.tmp' '$d/sav_tm.sav'" m "$mib" start_first "$bench" start "$d" 1
  PREPARE="" m "$mib" start_again "$bench" start "$d" 1
  cp "$d/plk_adr.tmp" "$d/list.keep"
  cp "$d/sav_tm.sav" "$d/snap.keep"
  # Peers: the same inputs read, the same bytes written to a new file.
  PREPARE="" m "$mib" cmp_l cmp -l "$d/sav_tm.sav" "$d/save2.bin"
  PREPARE="" m "$mib" wc_l wc -l "$d/plk_adr.tmp"
  PREPARE="" m "$mib" cat_list cat "$d/list.keep"
  restore="cp '$d/list.keep' '$d/plk_adr.tmp'; cp '$d/snap.keep' '$d/sav_tm.sav'"
  PREPARE="$restore" m "$mib" continue_plus "$bench" continue "$d" 2 + "$n"
  PREPARE="$restore" m "$mib" continue_equal "$bench" continue "$d" 2 = "$n"
  rm -rf "$d"
done

# The pass time runs to the moment the result can be shown; the process
# time adds the program's start and exit, where the replaced working files
# are freed (in the window a worker does that after the result is shown).
awk -F'\t' '
  { t[$1","$2] = $3; mem[$1","$2] = $4; pass[$1","$2] = $5; if (!($1 in seen)) { seen[$1]; order[++n] = $1 } }
  function ratio(a, b) { return b > 0 ? a / b : 0 }
  END {
    split("start_first start_again cmp_l wc_l cat_list continue_plus continue_equal", runs, " ")
    printf "%-5s %-16s %10s %10s %10s\n", "MiB", "run", "process s", "pass s", "peak MiB"
    for (i = 1; i <= n; i++)
      for (j = 1; j <= 7; j++) {
        k = order[i]","runs[j]
        printf "%-5s %-16s %10.3f %10s %10.1f\n", order[i], runs[j], t[k], pass[k], mem[k] / 1024
      }
    print ""
    printf "%-5s %-40s %8s %8s %6s\n", "MiB", "ratio (pass; process)", "pass", "process", "goal"
    for (i = 1; i <= n; i++) {
      s = order[i]; plus = t[s",cmp_l"] + t[s",wc_l"]; equal = t[s",cmp_l"] + t[s",cat_list"]; cat = t[s",cat_list"]
      printf "%-5s %-40s %8.2f %8.2f %6s\n", s, "continue + / (cmp -l + wc -l)", ratio(pass[s",continue_plus"], plus), ratio(t[s",continue_plus"], plus), "2.5"
      printf "%-5s %-40s %8.2f %8.2f %6s\n", s, "continue = / (cmp -l + cat list)", ratio(pass[s",continue_equal"], equal), ratio(t[s",continue_equal"], equal), "1.3"
      printf "%-5s %-40s %8.2f %8.2f %6s\n", s, "START first / cat list", ratio(pass[s",start_first"], cat), ratio(t[s",start_first"], cat), "1.5"
      printf "%-5s %-40s %8.2f %8.2f %6s\n", s, "START again / cat list", ratio(pass[s",start_again"], cat), ratio(t[s",start_again"], cat), "1.5"
    }
    if (n > 1) {
      a = order[1]; b = order[n]
      printf "peak memory %s -> %s MiB: START %+.1f MiB, continue %+.1f MiB (goal: within 8)\n", a, b, \
        (mem[b",start_again"] - mem[a",start_again"]) / 1024, (mem[b",continue_equal"] - mem[a",continue_equal"]) / 1024
    }
  }' "$out"
