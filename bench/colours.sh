#!/usr/bin/env bash
# A grid of SIDE x SIDE vertices, each of a colour of its own (v x y z r g b, no material: every
# face takes its corners' colours), against the same grid without colours: time side by side and
# peak memory, in both dialects, all threads.
# Usage: bench/colours.sh [RUNS] [SIDE]   (default 5 runs, 1000: 10^6 vertices, 2 x 10^6 faces)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}" side="${2:-1000}"
source "$root/bench/common.sh"
[ -x /usr/bin/time ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
prepare_converter
cd "$data"
# NAME COLOURED: the grid, its vertices coloured (1) or not (0)
make_grid() {
    [ -f "$1.obj" ] && return
    awk -v n="$side" -v coloured="$2" 'BEGIN {
        for (k = 0; k < n * n; ++k) {
            printf "v %.6f %.6f %.6f", (k % n) / n, int(k / n) / n, ((k * 7919) % 13) / 1000
            if (coloured) printf " %.6f %.6f %.6f", (k % n) / n, int(k / n) / n, (k % 997) / 997
            printf "\n"
        }
        for (r = 0; r + 1 < n; ++r)
            for (c = 0; c + 1 < n; ++c) {
                a = r * n + c + 1
                printf "f %d %d %d\nf %d %d %d\n", a, a + 1, a + n + 1, a, a + n + 1, a + n
            }
    }' > "$1.obj"
}
make_grid plaingrid$side 0
make_grid colourgrid$side 1
echo "| dialect | model | MB | median s | peak MiB |"
echo "|---|---|---|---|---|"
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
for dialect in "" "-uv"; do
    hyperfine -N -w 1 -r "$runs" --output=null --export-json "$results/r.json" \
        "$build/meshferry -q $dialect plaingrid$side.obj" "$build/meshferry -q $dialect colourgrid$side.obj" \
        >/dev/null 2>&1
    for k in 0 1; do
        model=$([ $k = 0 ] && echo plaingrid$side || echo colourgrid$side)
        peak=$(/usr/bin/time -f %M "$build/meshferry" -q $dialect $model.obj 2>&1 >/dev/null | tail -1)
        python3 - "$results/r.json" "$k" "${dialect:-pov3}" "$model" "$peak" \
            "$(($(stat -c %s $model.obj) / 1000000))" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]
print(f"| {sys.argv[3]} | {sys.argv[4]} | {sys.argv[6]} | {r['median']:.3f} | {int(sys.argv[5]) / 1024:.0f} |")
PY
    done
done
