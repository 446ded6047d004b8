#!/usr/bin/env bash
# The run a user makes: one conversion after PAUSE seconds without work (a machine that gives its
# idle memory back makes the first pages of a run dear), for two builds side by side, both
# dialects, every core, and the new build with one thread. Prints the medians of ROUNDS rounds.
# Usage: bench/idle.sh OLD_BINARY NEW_BINARY [ROUNDS] [MODEL] [PAUSE]   (default 5, usual100, 5 s)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
old="$(realpath "$1")" new="$(realpath "$2")" rounds="${3:-5}" model="${4:-usual100}" pause="${5:-5}"
source "$root/bench/common.sh"
ensure_model "$model"
cd "$data"
cores="$(nproc)"
results="$(mktemp)"
trap 'rm -f "$results"' EXIT
for round in $(seq 1 "$rounds"); do
    for dialect in "" "-uv"; do
        for run in "old -j $cores" "new -j $cores" "new -j 1"; do
            set -- $run
            binary=$([ "$1" = old ] && echo "$old" || echo "$new")
            sleep "$pause"
            start=$(date +%s.%N)
            "$binary" -q -j "$3" $dialect "$model.obj" >/dev/null 2>&1
            echo "${dialect:-pov3} $1 $3 $(echo "$(date +%s.%N) - $start" | bc)" >> "$results"
        done
    done
done
python3 - "$results" "$cores" "$model" "$pause" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
cores = sys.argv[2]
print(f"{sys.argv[3]}, each run after {sys.argv[4]} s idle, {cores} cores, medians of {len(rows) // 6}")
print(f"| dialect | old -j {cores} s | new -j {cores} s | new -j 1 s | new / old | new -j 1 / -j {cores} |")
print("|---|---|---|---|---|---|")
for dialect in ("pov3", "-uv"):
    m = {(b, j): statistics.median(float(r[3]) for r in rows if r[0] == dialect and r[1] == b and r[2] == j)
         for b, j in (("old", cores), ("new", cores), ("new", "1"))}
    o, n, one = m[("old", cores)], m[("new", cores)], m[("new", "1")]
    print(f"| {dialect} | {o:.3f} | {n:.3f} | {one:.3f} | {n / o:.3f} | {one / n:.2f} |")
PY
