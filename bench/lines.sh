#!/usr/bin/env bash
# 10^6 line segments (l statements of two corners, as CAD and graph tools write them) under
# -lines against 10^6 triangles of as many vertices, timed side by side, at one thread and with
# every core.
# Usage: bench/lines.sh [RUNS] [SEGMENTS]   (default 5 runs, 1000000 segments)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}" segments="${2:-1000000}"
source "$root/bench/common.sh"
prepare_converter
cd "$data"
[ -f "lines$segments.obj" ] || awk -v n="$segments" 'BEGIN {
    for (k = 0; k <= n; ++k) printf "v %.6f %.6f 0\n", cos(k * 0.001) * (1 + k / n), sin(k * 0.001) * (1 + k / n)
    for (k = 1; k <= n; ++k) printf "l %d %d\n", k, k + 1
}' > "lines$segments.obj"
[ -f "fan$segments.obj" ] || awk -v n="$segments" 'BEGIN {
    for (k = 0; k <= n + 1; ++k) printf "v %.6f %.6f 0\n", cos(k * 0.001) * (1 + k / n), sin(k * 0.001) * (1 + k / n)
    for (k = 2; k <= n + 1; ++k) printf "f 1 %d %d\n", k, k + 1
}' > "fan$segments.obj"
hyperfine -N -w 1 -r "$runs" --output=null \
    "$build/meshferry -q -j 1 fan$segments.obj" "$build/meshferry -q -j 1 -lines lines$segments.obj" \
    "$build/meshferry -q fan$segments.obj" "$build/meshferry -q -lines lines$segments.obj"
