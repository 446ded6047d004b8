#!/usr/bin/env bash
# MB/s against threads (-j 1 .. every core) for both dialects, on the generated usual layout of
# about 100 and 500 MB; optionally against an older build's one-thread converter. Each run writes
# new outputs (the earlier run's are removed first, untimed): replacing 240 MB of outputs makes
# the file system free the old ones and allocate the new ones in the renaming thread, about 0.15 s
# here for every program and thread count alike, which would hide the conversion. The runs of
# all thread counts take turns (round after round), so that the machine's load falls on all of
# them alike, and each timing follows an untimed run of the same command: on the machine of
# bench/RESULTS.md a run that follows a second or two of idle cores (such as -j 2 after -j 1 of
# the 500 MB model) is much slower than one that follows a busy run. The figures are medians. Prints a Markdown table and draws bench/scaling.png.
# Usage: bench/scaling.sh [ROUNDS] [OLD_BINARY]   (default 5 rounds)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-5}"
old="${2:-}"
source "$root/bench/common.sh"
if ! command -v gnuplot >/dev/null || ! command -v bc >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq gnuplot-nox bc >/dev/null
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target meshferry meshferry_generate >/dev/null
mkdir -p "$data"
cores="$(nproc)"
threads="$(seq 1 "$cores")"
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

echo "Machine: $cores online cores; $rounds rounds; medians."
echo
echo "| file | MB | dialect | threads | median s | MB/s | x -j 1 |"
echo "|---|---|---|---|---|---|---|"
for size in 100 500; do
    model="usual$size"
    ensure_model "$model"
    megabytes="$(stat -c %s "$data/$model.obj" | awk '{printf "%.1f", $1 / 1e6}')"
    for dialect in pov3 uv; do
        option=""
        [ "$dialect" = uv ] && option="-uv"
        for round in $(seq 1 "$rounds"); do
            if [ -n "$old" ]; then
                fresh_seconds "$model" "$old" $option "$model.obj" >/dev/null
                fresh_seconds "$model" "$old" $option "$model.obj" >>"$results/$model-$dialect-old"
            fi
            for t in $threads; do
                fresh_seconds "$model" "$build/meshferry" -j "$t" $option "$model.obj" >/dev/null
                fresh_seconds "$model" "$build/meshferry" -j "$t" $option "$model.obj" >>"$results/$model-$dialect-$t"
            done
        done
        one="$(median <"$results/$model-$dialect-1")"
        if [ -n "$old" ]; then
            s="$(median <"$results/$model-$dialect-old")"
            printf "| %s | %s | %s | older build, one thread | %.3f | %.0f | %.2f |\n" "$model" "$megabytes" \
                "$dialect" "$s" "$(echo "$megabytes / $s" | bc -l)" "$(echo "$one / $s" | bc -l)"
        fi
        for t in $threads; do
            s="$(median <"$results/$model-$dialect-$t")"
            printf "| %s | %s | %s | %d | %.3f | %.0f | %.2f |\n" "$model" "$megabytes" "$dialect" "$t" "$s" \
                "$(echo "$megabytes / $s" | bc -l)" "$(echo "$one / $s" | bc -l)"
            echo "$t $(echo "$megabytes / $s" | bc -l)" >>"$results/plot-$model-$dialect"
        done
    done
done

gnuplot <<PLOT
set terminal pngcairo size 900,560 font "sans,11"
set output "$root/bench/scaling.png"
set title "meshferry -j N on the generated usual layout ($cores cores, medians of $rounds rounds)"
set xlabel "threads (-j N)"
set ylabel "MB of OBJ text per second"
set key top left
set grid
set xrange [1:$cores]
set yrange [0:*]
plot "$results/plot-usual100-pov3" with linespoints title "100 MB, POV-Ray 3", \
     "$results/plot-usual100-uv" with linespoints title "100 MB, -uv", \
     "$results/plot-usual500-pov3" with linespoints title "500 MB, POV-Ray 3", \
     "$results/plot-usual500-uv" with linespoints title "500 MB, -uv"
PLOT
echo
echo "Plot: bench/scaling.png"
