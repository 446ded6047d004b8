#!/usr/bin/env bash
# Two commands timed in turns (A B A B ...), each run writing new outputs, on the generated
# 100 MB model: the median of the ratios A/B pair by pair, which a drift in the machine's speed
# moves far less than the medians of each. Usage:
#   bench/pairs.sh "COMMAND_A" "COMMAND_B" [PAIRS] [MODEL]   (default 15 pairs, usual100)
# e.g. bench/pairs.sh "build/meshferry -j 1" "/tmp/old/build/meshferry"; the model's file name
# is added to each command, which runs in bench/data.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/common.sh"
a="$1" b="$2" pairs="${3:-15}" model="${4:-usual100}"
command -v bc >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq bc >/dev/null
# relative binaries are taken from the project's root
[[ "$a" == /* ]] || a="$root/$a"
[[ "$b" == /* ]] || b="$root/$b"
ensure_model "$model"
results="$(mktemp)"
trap 'rm -f "$results"' EXIT
for _ in $(seq 1 "$pairs"); do
    ta="$(fresh_seconds "$model" $a "$model.obj")"
    tb="$(fresh_seconds "$model" $b "$model.obj")"
    echo "$ta $tb" >>"$results"
done
printf "A: %s\nB: %s\n" "$1" "$2"
printf "median A %.3f s, median B %.3f s, median of A/B %.3f (pairs from %.3f to %.3f)\n" \
    "$(awk '{print $1}' "$results" | median)" "$(awk '{print $2}' "$results" | median)" \
    "$(awk '{print $1 / $2}' "$results" | median)" \
    "$(awk '{print $1 / $2}' "$results" | sort -g | head -1)" "$(awk '{print $1 / $2}' "$results" | sort -g | tail -1)"
