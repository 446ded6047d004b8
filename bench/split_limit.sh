#!/usr/bin/env bash
# The best that C threads could do for one model here: the same work cut into C parts, each part
# a model of the same layout and a C-th of the size, converted by C one-thread conversions at
# once (each in a folder of its own). Nothing is shared or waited for between them, and no pass
# has to go through the whole file in order, so their speed-up over one -j 1 conversion of the
# whole model bounds what any design of -j C can reach on this machine: each part still pays what
# a conversion pays for its fresh memory and cold caches, and the parts share the machine's
# caches, memory bandwidth and clock. Taken in turns round after round (parts, -j 1, -j C), each
# round's ratios from its own timings, per MB; medians. Usage:
#   bench/split_limit.sh [ROUNDS] [MODEL] [OPTIONS] [C]   (default 9, usual100, none, the cores)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-9}"
model="${2:-usual100}"
options="${3:-}"
source "$root/bench/common.sh"
prepare_timing "$model"
cores="${4:-$(nproc)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
layout="${model%%[0-9]*}"
size="${model##*[a-z]}"
"$build/meshferry_generate" "$layout" "$(echo "$size / $cores" | bc -l)" "$work/part.obj"
link_copies "$work" "$cores" "$work" part
whole_mb="$(stat -c %s "$data/$model.obj" | awk '{printf "%.2f", $1 / 1e6}')"
part_mb="$(stat -c %s "$work/part.obj" | awk '{printf "%.2f", $1 / 1e6}')"
results="$work/results"
# Every output is gone before each run, and was never written back: removed before the kernel
# writes it to the disk, it costs no disk traffic, and a run neither frees an earlier output's
# blocks nor waits for its writes.
settle() {
    rm -f "$work"/*/part.inc "$work"/*/partu.udo "$work"/*/part.pov "$work"/*/partt.inc
    rm -f "$data/$model.inc" "$data/${model}u.udo" "$data/$model.pov" "$data/${model}t.inc"
}
# Each timing follows an untimed run of the same command: on the machine of bench/RESULTS.md a
# run on every core that follows a second or two of idle cores (a one-thread run of a large
# model, or a pause) is up to twice as slow as one that follows a busy run.
for _ in $(seq 1 "$rounds"); do
    settle
    copies_seconds "$work" "$cores" part $options >/dev/null
    settle
    parts="$(copies_seconds "$work" "$cores" part $options)"
    settle
    fresh_seconds "$model" "$build/meshferry" -j 1 $options "$model.obj" >/dev/null
    one="$(fresh_seconds "$model" "$build/meshferry" -j 1 $options "$model.obj")"
    fresh_seconds "$model" "$build/meshferry" -j "$cores" $options "$model.obj" >/dev/null
    threads="$(fresh_seconds "$model" "$build/meshferry" -j "$cores" $options "$model.obj")"
    echo "$parts $one $threads" >>"$results"
done
echo "Machine: $(nproc) online cores, $cores at work; $model ($whole_mb MB) ${options:-(POV-Ray 3)}, $cores parts of $part_mb MB; medians of $rounds rounds."
printf "%d parts at once: %.3f s, %.0f MB/s\n" "$cores" "$(awk '{print $1}' "$results" | median)" \
    "$(awk -v mb="$part_mb" -v c="$cores" '{print c * mb / $1}' "$results" | median)"
printf "one conversion of the whole, -j 1: %.3f s, %.0f MB/s; -j %d: %.3f s, %.0f MB/s\n" \
    "$(awk '{print $2}' "$results" | median)" "$(awk -v mb="$whole_mb" '{print mb / $2}' "$results" | median)" \
    "$cores" "$(awk '{print $3}' "$results" | median)" "$(awk -v mb="$whole_mb" '{print mb / $3}' "$results" | median)"
printf "speed-up over -j 1, per MB, round by round: the parts %.2fx, -j %d %.2fx (%.0f %% of the parts')\n" \
    "$(awk -v w="$whole_mb" -v p="$part_mb" -v c="$cores" '{print (c * p / $1) / (w / $2)}' "$results" | median)" \
    "$cores" "$(awk '{print $2 / $3}' "$results" | median)" \
    "$(awk -v w="$whole_mb" -v p="$part_mb" -v c="$cores" '{print 100 * (w / $3) / (c * p / $1)}' "$results" | median)"
