#!/usr/bin/env bash
# Time and peak memory against the size of a file's objects: models of about 100 MB in the usual
# layout whose objects are grids of SIDE x SIDE records (2 (SIDE-1)^2 triangles each), converted
# by two builds side by side with every core, in both dialects; medians of ROUNDS rounds.
# Usage: bench/object_size.sh OLD_BINARY NEW_BINARY [ROUNDS] [SIDES...]   (default 5; 100 180 250 400)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
old="$(realpath "$1")" new="$(realpath "$2")" rounds="${3:-5}"
shift $(($# < 3 ? $# : 3))
sides=("$@")
[ ${#sides[@]} -gt 0 ] || sides=(100 180 250 400)
source "$root/bench/common.sh"
ensure_model usual100 # builds the generator
cd "$data"
for side in "${sides[@]}"; do
    [ -f "grid$side.obj" ] || "$build/meshferry_generate" usual 100 "grid$side.obj" "$side"
done
cores="$(nproc)"
results="$(mktemp)"
trap 'rm -f "$results" "$results.peak"' EXIT
for round in $(seq 1 "$rounds"); do
    for side in "${sides[@]}"; do
        for dialect in "" "-uv"; do
            for build in old new; do
                binary=$([ "$build" = old ] && echo "$old" || echo "$new")
                start=$(date +%s%N)
                /usr/bin/time -f %M -o "$results.peak" "$binary" -q -j "$cores" $dialect "grid$side.obj" >/dev/null 2>&1
                end=$(date +%s%N)
                echo "$side ${dialect:-pov3} $build $(((end - start) / 1000))e-6 $(cat "$results.peak")" >> "$results"
            done
        done
    done
done
python3 - "$results" "$cores" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
print(f"about 100 MB each, -j {sys.argv[2]}, medians of {len(rows) // len({(r[0], r[1], r[2]) for r in rows})} rounds")
print("| side | triangles per object | dialect | old s | new s | new / old | old peak MiB | new peak MiB |")
print("|---|---|---|---|---|---|---|---|")
for side in dict.fromkeys(r[0] for r in rows):
    for dialect in ("pov3", "-uv"):
        m = {}
        for build in ("old", "new"):
            runs = [r for r in rows if r[0] == side and r[1] == dialect and r[2] == build]
            m[build] = (statistics.median(float(r[3]) for r in runs), statistics.median(int(r[4]) for r in runs) / 1024)
        s = int(side)
        print(f"| {side} | {2 * (s - 1) ** 2} | {dialect} | {m['old'][0]:.3f} | {m['new'][0]:.3f} | "
              f"{m['new'][0] / m['old'][0]:.3f} | {m['old'][1]:.0f} | {m['new'][1]:.0f} |")
PY
