#!/usr/bin/env bash
# One comment line of SIZE MB between two triangles, converted with 1, 2 and every thread: a line
# longer than a block is read once, however many threads read the file.
# Usage: bench/long_line.sh [RUNS] [SIZE]   (default 5 runs, 80 MB)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}" size="${2:-80}"
source "$root/bench/common.sh"
prepare_converter
cd "$data"
model="longline$size"
if [ ! -f "$model.obj" ]; then
    {
        printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n# '
        head -c "$((size * 1000000))" /dev/zero | tr '\0' 'x'
        printf '\nf 3 2 1\n'
    } > "$model.obj"
fi
cores="$(nproc)"
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
hyperfine -N -w 1 -r "$runs" --output=null --export-json "$results/r.json" \
    "$build/meshferry -q -j 1 $model.obj" "$build/meshferry -q -j 2 $model.obj" \
    "$build/meshferry -q -j $cores $model.obj" >/dev/null 2>&1
python3 - "$results/r.json" "$cores" "$size" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(f"| {sys.argv[3]} MB line | -j 1 s | -j 2 s | -j {sys.argv[2]} s | -j 2 / -j 1 | -j {sys.argv[2]} / -j 1 |")
print("|---|---|---|---|---|---|")
m = [x["median"] for x in r]
print(f"| medians | {m[0]:.3f} | {m[1]:.3f} | {m[2]:.3f} | {m[1] / m[0]:.2f} | {m[2] / m[0]:.2f} |")
PY
