#!/usr/bin/env bash
# Whether writing the outputs bounds a conversion: the same command timed in turns as it is and
# with the write calls to its output files discarded (bench/discard_writes.c, preloaded), into
# outputs that do not exist yet; the median of the pair ratios. A ratio near 1 means the writes
# overlap the work and are not what limits it. Usage:
#   bench/write_bound.sh [PAIRS] [MODEL] [OPTIONS...]   (default 11, usual100, -j with every core)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/common.sh"
pairs="${1:-11}"
model="${2:-usual100}"
shift $(($# < 2 ? $# : 2))
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(-j "$(nproc)")
prepare_timing "$model"
shim="$(mktemp -d)"
results="$shim/results"
trap 'rm -rf "$shim"' EXIT
cc -O2 -shared -fPIC -o "$shim/discard_writes.so" "$root/bench/discard_writes.c" -ldl
for _ in $(seq 1 "$pairs"); do
    sync
    written="$(fresh_seconds "$model" "$build/meshferry" "${options[@]}" "$model.obj")"
    sync
    discarded="$(fresh_seconds "$model" env LD_PRELOAD="$shim/discard_writes.so" "$build/meshferry" \
        "${options[@]}" "$model.obj")"
    echo "$written $discarded" >>"$results"
done
printf "%s %s on %d cores: written %.3f s, writes discarded %.3f s (medians), ratio %.3f\n" \
    "$model" "${options[*]}" "$(nproc)" "$(awk '{print $1}' "$results" | median)" \
    "$(awk '{print $2}' "$results" | median)" "$(awk '{print $1 / $2}' "$results" | median)"
