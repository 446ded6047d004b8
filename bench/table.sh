#!/usr/bin/env bash
# One conversion as users run it, and the floors around it, side by side in one run: meshferry
# with one thread and with every core in both dialects, back to back and after a pause; reading
# the model (the read floor) and writing one file of the mesh include's size (the write floor).
# Prints the machine, the medians of ROUNDS rounds (the commands take turns within each round),
# peak memory, and the ratios. Usage:
#   bench/table.sh [ROUNDS] [MODEL] [PAUSE]   (default 5, usual100, 5 s; binary: build/meshferry,
#   or MESHFERRY=path)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-5}" model="${2:-usual100}" pause="${3:-5}"
source "$root/bench/common.sh"
ensure_model "$model"
binary="$(realpath "${MESHFERRY:-$build/meshferry}")"
cores="$(nproc)"
cd "$data"
results="$(mktemp)" floor="$(mktemp -p "$data" floor.XXXXXX)"
trap 'rm -f "$results" "$results.peak" "$floor"' EXIT

# Times one command: "LABEL SECONDS PEAK_KIB" into the results.
timed() {
    local label="$1" start end
    shift
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$results.peak" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "$label $(((end - start) / 1000))e-6 $(cat "$results.peak")" >> "$results"
}
# The mesh include's size in each dialect, for the write floor.
"$binary" -q "$model.obj" >/dev/null 2>&1
pov3_bytes=$(stat -c %s "$model.inc")
"$binary" -q -uv "$model.obj" >/dev/null 2>&1
uv_bytes=$(stat -c %s "$model.inc")

for round in $(seq 1 "$rounds"); do
    timed read cat "$model.obj"
    rm -f "$floor"
    timed write-pov3 dd if=/dev/zero of="$floor" bs=256K count=$((pov3_bytes / 262144)) status=none
    rm -f "$floor"
    timed write-uv dd if=/dev/zero of="$floor" bs=256K count=$((uv_bytes / 262144)) status=none
    for dialect in "" "-uv"; do
        for threads in 1 "$cores"; do
            label="${dialect:-pov3} $threads"
            timed "b2b $label" "$binary" -q $dialect -j "$threads" "$model.obj" # warms the caches
            timed "b2b $label" "$binary" -q $dialect -j "$threads" "$model.obj"
            sleep "$pause"
            timed "idle $label" "$binary" -q $dialect -j "$threads" "$model.obj"
        done
    done
done

python3 - "$results" "$cores" "$model" "$pause" "$(stat -c %s "$model.obj")" <<'PY'
import statistics, sys
path, cores, model, pause, size = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
rows = {}
for line in open(path):
    *label, seconds, peak = line.split()
    rows.setdefault(" ".join(label), []).append((float(seconds), int(peak)))
def median(label, skip_warm=False):
    runs = rows[label][1::2] if skip_warm else rows[label]
    return statistics.median(s for s, _ in runs), max(p for _, p in runs) / 1024
print(f"{model} ({size / 1e6:.1f} MB), {cores} cores, medians of {len(rows['read'])} rounds, "
      f"idle runs after {pause} s")
print()
print("| command | median s | MB/s | peak MiB | note |")
print("|---|---|---|---|---|")
read, _ = median("read")
print(f"| read the model (cat) | {read:.3f} | {size / 1e6 / read:.0f} | | the read floor |")
for dialect in ("pov3", "-uv"):
    write, _ = median(f"write-{'uv' if dialect == '-uv' else 'pov3'}")
    print(f"| write one file of the {dialect} mesh include's size (dd) | {write:.3f} | | | the write floor |")
for dialect in ("pov3", "-uv"):
    one, one_peak = median(f"b2b {dialect} 1", True)
    for threads in ("1", cores):
        s, peak = median(f"b2b {dialect} {threads}", True)
        note = f"{one / s:.2f}x -j 1; {s / read:.1f}x the read floor" if threads == cores else ""
        print(f"| meshferry {dialect} -j {threads}, back to back | {s:.3f} | {size / 1e6 / s:.0f} | {peak:.0f} | {note} |")
    idle_one, _ = median(f"idle {dialect} 1")
    idle_all, _ = median(f"idle {dialect} {cores}")
    print(f"| meshferry {dialect} -j 1, after {pause} s idle | {idle_one:.3f} | {size / 1e6 / idle_one:.0f} | | |")
    print(f"| meshferry {dialect} -j {cores}, after {pause} s idle | {idle_all:.3f} | {size / 1e6 / idle_all:.0f} | "
          f"| {idle_one / idle_all:.2f}x -j 1 after idle |")
PY
echo
echo "Machine: $(nproc) cores of $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(free -g | awk '/Mem:/{print $2}') GiB, $(uname -sr), $(date -u +%F)"
