#!/usr/bin/env bash
# Peak memory for a model of 100 objects against one object of the same size (about 206 MB of
# OBJ text each), in both dialects, with one thread and with every core: faces, edges and
# neighbour lists are held for one object at a time (with threads, for the few objects on their
# way at once), a large object's faces compactly. Usage: bench/memory.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
data="$root/bench/data"
build="$root/build"
[ -x /usr/bin/time ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target meshferry meshferry_generate >/dev/null
mkdir -p "$data"
[ -f "$data/objects100.obj" ] || "$build/meshferry_generate" usual 206 "$data/objects100.obj"
[ -f "$data/single100.obj" ] || "$build/meshferry_generate" single 206 "$data/single100.obj"
cd "$data"
cores="$(nproc)"
echo "| file | MB | objects | dialect | threads | peak MiB |"
echo "|---|---|---|---|---|---|"
for model in objects100 single100; do
    megabytes="$(stat -c %s "$model.obj" | awk '{printf "%.0f", $1 / 1e6}')"
    objects="$(grep -c '^g ' "$model.obj")"
    for option in "" "-uv"; do
        for threads in 1 "$cores"; do
            /usr/bin/time -f "%M" -o "$data/.peak" "$build/meshferry" -j "$threads" $option "$model.obj" >/dev/null 2>&1
            peak="$(cat "$data/.peak")"
            echo "| $model | $megabytes | $objects | ${option:-pov3} | $threads | $((peak / 1024)) |"
        done
    done
done
