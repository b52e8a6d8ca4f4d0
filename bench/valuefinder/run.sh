#!/usr/bin/env bash
# Times the value finder's START and continue passes against the plain
# tools that read the same inputs, at 1, 16 and 64 MiB, with peak memory.
#   bench/valuefinder/run.sh [path/to/qvn_bench] [sizes...]
# Without a program it builds one (Release) in /tmp/qvn-bench-build.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
bench="${1:-}"
if [ -z "$bench" ] || [ ! -x "$bench" ]; then
  cmake -S "$repo" -B /tmp/qvn-bench-build -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF >/dev/null
  cmake --build /tmp/qvn-bench-build -j "$(nproc)" --target qvn_bench >/dev/null
  bench=/tmp/qvn-bench-build/bin/qvn_bench
else
  shift
fi
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 16 64)

work="$(mktemp -d "${TMPDIR:-/var/tmp}/qvn_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
out="$work/results.tsv"
: >"$out"

m() { local size=$1 label=$2; shift 2; "$bench" measure "$label" "$work/stdout" -- "$@" | sed "s/^/$size\t/" >>"$out"; }

for mib in "${sizes[@]}"; do
  d="$work/$mib"
  mkdir -p "$d"
  "$bench" make "$d" "$mib"
  n=$((mib * 1048576))
  # Warm the page cache and the program once.
  cat "$d/save.bin" "$d/save2.bin" >/dev/null
  "$bench" start "$d" 1 2>/dev/null
  m "$mib" plain_writer "$bench" plain "$d" "$n"
  m "$mib" start_mode1 "$bench" start "$d" 1
  cat "$d/plk_adr.tmp" "$d/sav_tm.sav" >/dev/null
  m "$mib" cmp_l cmp -l "$d/sav_tm.sav" "$d/save2.bin"
  m "$mib" wc_l wc -l "$d/plk_adr.tmp"
  m "$mib" continue_mode2_plus "$bench" continue "$d" 2 + "$n"
  "$bench" start "$d" 1 2>/dev/null
  m "$mib" continue_mode2_equal "$bench" continue "$d" 2 = "$n"
  rm -f "$d"/*
done

awk -F'\t' '
  { t[$1","$2] = $3; mem[$1","$2] = $4; if (!($1 in seen)) { seen[$1]; order[++n] = $1 } }
  END {
    printf "%-6s %-22s %9s %10s\n", "MiB", "run", "seconds", "peak MiB"
    for (i = 1; i <= n; i++) {
      s = order[i]
      split("plain_writer start_mode1 cmp_l wc_l continue_mode2_plus continue_mode2_equal", runs, " ")
      for (j = 1; j <= 6; j++) printf "%-6s %-22s %9.3f %10.1f\n", s, runs[j], t[s","runs[j]], mem[s","runs[j]] / 1024
    }
    print ""
    for (i = 1; i <= n; i++) {
      s = order[i]; peers = t[s",cmp_l"] + t[s",wc_l"]
      printf "%s MiB: continue(+) / (cmp -l + wc -l) = %.2f, continue(=) / peers = %.2f, START / plain writer = %.2f (goals: <= 2)\n", \
        s, t[s",continue_mode2_plus"] / peers, t[s",continue_mode2_equal"] / peers, t[s",start_mode1"] / t[s",plain_writer"]
    }
    if (n > 1) {
      a = order[1]; b = order[n]
      printf "peak memory %s -> %s MiB: START %+.1f MiB, continue %+.1f MiB (goal: within 8)\n", a, b, \
        (mem[b",start_mode1"] - mem[a",start_mode1"]) / 1024, (mem[b",continue_mode2_plus"] - mem[a",continue_mode2_plus"]) / 1024
    }
  }' "$out"
