#!/usr/bin/env bash
# Builds the fuzz target with clang and runs it for SECONDS (default 60) on the seed corpus plus
# what earlier runs found (fuzz/corpus, kept out of git) and the regression inputs in fuzz/regressions.
# Needs clang-14 and libclang-rt-14-dev. Usage: fuzz/run.sh [SECONDS] [JOBS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
jobs="${2:-1}"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMESHFERRY_FUZZ=ON -DMESHFERRY_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target meshferry_fuzz >/dev/null
"$root/fuzz/make-seeds.sh" "$build/seeds" >/dev/null
mkdir -p "$root/fuzz/corpus" "$build/artifacts"
cd "$build" # -jobs writes its fuzz-N.log files here
# regression inputs first: each must run clean
"$build/meshferry_fuzz" -close_fd_mask=3 -runs=0 "$root/fuzz/regressions" >/dev/null 2>&1 || {
    echo "a regression input fails"; exit 1; }
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
"$build/meshferry_fuzz" -close_fd_mask=3 -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    "${parallel[@]}" -dict="$root/fuzz/obj.dict" -artifact_prefix="$build/artifacts/" \
    -print_final_stats=1 "$root/fuzz/corpus" "$build/seeds" "$root/fuzz/regressions"
