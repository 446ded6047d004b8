#!/usr/bin/env bash
# Times two meshferry binaries side by side in one hyperfine run, on the generated 100 MB model,
# in both dialects: what a change costs or gains. Prints the medians and the ratio new / old.
# Usage: bench/compare.sh OLD_BINARY NEW_BINARY [RUNS] [MODEL] [NEW_OPTIONS]
#   (default 10 runs, usual100; NEW_OPTIONS such as "-j 1" go to the new binary alone)
# An old binary: git worktree add /tmp/old REV && cmake -S /tmp/old -B /tmp/old/build \
#   -DCMAKE_BUILD_TYPE=Release -DMESHFERRY_TESTS=OFF && cmake --build /tmp/old/build --target meshferry
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
old="$(realpath "$1")" new="$(realpath "$2")" runs="${3:-10}" model="${4:-usual100}" options="${5:-}"
source "$root/bench/common.sh"

command -v hyperfine >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hyperfine >/dev/null
ensure_model "$model"
cd "$data"
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
echo "| model | dialect | old median s | new median s | new / old |"
echo "|---|---|---|---|---|"
for dialect in "" "-uv"; do
    hyperfine -N -w 1 -r "$runs" --output=null --export-json "$results/r.json" \
        "$old $dialect $model.obj" "$new $options $dialect $model.obj" >/dev/null 2>&1
    python3 - "$results/r.json" "$model" "${dialect:-pov3}" <<'PY'
import json, sys
old, new = json.load(open(sys.argv[1]))["results"]
print(f"| {sys.argv[2]} | {sys.argv[3]} | {old['median']:.3f} | {new['median']:.3f} | {new['median'] / old['median']:.3f} |")
PY
done
