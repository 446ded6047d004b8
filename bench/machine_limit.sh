#!/usr/bin/env bash
# What the machine allows: C one-thread conversions of the model at once (C = the online cores,
# each into a folder of its own), against one conversion with -j C, taking turns round after
# round. The copies share nothing but the machine (page cache, memory bandwidth, clock limits
# under load), so their MB/s together is about the most work that C threads of this program can
# do on it in a long run (for what one conversion of the model can reach, bench/split_limit.sh).
# Also the time that writing one file as large as the mesh include takes (dd, in 256 KiB
# writes, into a new file beside the model): the kernel takes one writer at a time into a file,
# so no conversion of the model can be faster. One one-thread conversion alone is timed too: C
# copies at once do some multiple of its work per second. Usage:
#   bench/machine_limit.sh [ROUNDS] [MODEL] [OPTIONS] [C]   (default 5, usual100, none, the cores)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-5}"
model="${2:-usual100}"
options="${3:-}"
source "$root/bench/common.sh"
prepare_timing "$model"
cores="${4:-$(nproc)}"
megabytes="$(stat -c %s "$data/$model.obj" | awk '{printf "%.1f", $1 / 1e6}')"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
link_copies "$work" "$cores" "$data" "$model"
copies="$work/copies" threads="$work/threads" floor="$work/floor" single="$work/single"
for _ in $(seq 1 "$rounds"); do
    rm -f "$work"/*/"$model".inc "$work"/*/"$model"u.udo "$work"/*/"$model".pov "$work"/*/"$model"t.inc
    # the copies write several GB: each timing starts with nothing left to write back, so that
    # the kernel's brake on writers with much unwritten data falls on none of them
    sync
    copies_seconds "$work" "$cores" "$model" $options >>"$copies"
    sync
    fresh_seconds "$model" "$build/meshferry" -j "$cores" $options "$model.obj" >>"$threads"
    sync
    fresh_seconds "$model" "$build/meshferry" -j 1 $options "$model.obj" >>"$single"
done
# the floor, timed on its own once the copies' outputs are gone
rm -rf "${work:?}"/[0-9]*
include="$(stat -c %s "$data/$model.inc")"
for _ in $(seq 1 "$rounds"); do
    rm -f "$data/.floor"
    sync
    start="$(date +%s.%N)"
    dd if=/dev/zero of="$data/.floor" bs=256K count="$((include / 262144))" status=none
    end="$(date +%s.%N)"
    echo "$end - $start" | bc -l >>"$floor"
done
rm -f "$data/.floor"
c="$(median <"$copies")"
t="$(median <"$threads")"
f="$(median <"$floor")"
one="$(median <"$single")"
echo "Machine: $(nproc) online cores, $cores at work; $model ($megabytes MB) ${options:-(POV-Ray 3)}; medians of $rounds rounds."
printf "%d one-thread conversions at once: %.3f s, %.0f MB/s together\n" "$cores" "$c" \
    "$(echo "$cores * $megabytes / $c" | bc -l)"
printf "one conversion with -j %d: %.3f s, %.0f MB/s, %.0f %% of the copies' rate\n" "$cores" "$t" \
    "$(echo "$megabytes / $t" | bc -l)" "$(echo "100 * ($megabytes / $t) / ($cores * $megabytes / $c)" | bc -l)"
printf "writing one file of the mesh include's size (%.0f MB) with dd: %.3f s\n" "$(echo "$include / 1000000" | bc -l)" "$f"
printf "one one-thread conversion alone: %.3f s; the %d copies do %.2fx its work per second, -j %d %.2fx\n" \
    "$one" "$cores" "$(echo "$cores * $one / $c" | bc -l)" "$cores" "$(echo "$one / $t" | bc -l)"
