#!/usr/bin/env bash
# Times meshferry in both dialects (and, on models without normals, with -sm) side by side with
# `cat` (the read floor), the minimal
# exact-formatting converter and assimp's STL export, on generated models of about 10, 100 and
# 500 MB. Prints a Markdown table of median wall time, MB of input per second, ratio to the read
# floor and peak memory. Usage: bench/run.sh [RUNS]   (default 5 runs per command)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
data="$root/bench/data"
build="$root/build"

if ! command -v hyperfine >/dev/null || ! command -v assimp >/dev/null || [ ! -x /usr/bin/time ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hyperfine assimp-utils time >/dev/null
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target meshferry meshferry_generate meshferry_minimal >/dev/null

mkdir -p "$data"
for entry in usual:10 usual:100 usual:500 borrow:100 bare:10 bare:100 bare:500; do
    layout="${entry%%:*}" size="${entry##*:}"
    [ -f "$data/$layout$size.obj" ] || "$build/meshferry_generate" "$layout" "$size" "$data/$layout$size.obj"
done

cd "$data"
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
echo "| file | MB | faces | command | median s | MB/s | ns per face | x read floor | peak MiB |"
echo "|---|---|---|---|---|---|---|---|---|"
for model in usual10 usual100 usual500 borrow100 bare10 bare100 bare500; do
    megabytes="$(stat -c %s "$model.obj" | awk '{printf "%.1f", $1 / 1e6}')"
    faces="$(grep -c '^f ' "$model.obj")"
    commands=("cat $model.obj" "$build/meshferry $model.obj" "$build/meshferry -uv $model.obj")
    labels=("cat" "meshferry" "meshferry -uv")
    if [ "${model#bare}" != "$model" ]; then # no normals: -sm computes one for every corner
        commands+=("$build/meshferry -sm $model.obj" "$build/meshferry -uv -sm $model.obj")
        labels+=("meshferry -sm" "meshferry -uv -sm")
    fi
    if [ "$model" = usual100 ]; then
        commands+=("$build/meshferry_minimal $model.obj $results/minimal.txt" "assimp export $model.obj $results/out.stl")
        labels+=("minimal converter" "assimp export STL")
    fi
    hyperfine -N -w 1 -r "$runs" --output=null --export-json "$results/$model.json" "${commands[@]}" >/dev/null 2>&1
    for i in "${!commands[@]}"; do
        peak="$( { /usr/bin/time -f '%M' ${commands[$i]} >/dev/null 2>/dev/null; } 2>&1 | tail -1 || true)"
        [ -n "$peak" ] || peak="$(/usr/bin/time -f '%M' -o "$results/peak" ${commands[$i]} >/dev/null 2>&1; cat "$results/peak")"
        echo "$i ${labels[$i]}|$peak" >> "$results/$model.peak"
    done
    python3 - "$results/$model.json" "$results/$model.peak" "$model" "$megabytes" "$faces" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
peaks = {}
for line in open(sys.argv[2]):
    key, value = line.rstrip("\n").split("|")
    peaks[int(key.split(" ", 1)[0])] = int(value) / 1024
labels = {}
for line in open(sys.argv[2]):
    key = line.split("|")[0].split(" ", 1)
    labels[int(key[0])] = key[1]
floor = runs[0]["median"]
mb = float(sys.argv[4])
faces = int(sys.argv[5])
for i, r in enumerate(runs):
    print(f"| {sys.argv[3]} | {mb:.0f} | {faces} | {labels[i]} | {r['median']:.3f} | {mb / r['median']:.0f} | "
          f"{r['median'] / faces * 1e9:.0f} | {r['median'] / floor:.1f} | {peaks[i]:.0f} |")
PY
done
