#!/usr/bin/env bash
# One f statement continued over LINES lines (each ending in a backslash), converted with 1, 2
# and every thread: the blocks that start inside it find its end by reading, not by a read per
# line end, so that the time stays about that of one thread.
# Usage: bench/continued.sh [RUNS] [LINES]   (default 5 runs, 1600000 lines)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}" lines="${2:-1600000}"
source "$root/bench/common.sh"
prepare_converter
cd "$data"
model="continued$lines"
if [ ! -f "$model.obj" ]; then
    awk -v n="$lines" 'BEGIN {
        for (k = 0; k < n; ++k) printf "v %d 0 0\n", k
        printf "f"
        for (k = 1; k <= n; ++k) printf " %d \\\n", k
        printf "\n"
    }' > "$model.obj"
fi
hyperfine -N -w 1 -r "$runs" --output=null "$build/meshferry -q -j 1 $model.obj" \
    "$build/meshferry -q -j 2 $model.obj" "$build/meshferry -q -j $(nproc) $model.obj"
