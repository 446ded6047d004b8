#!/usr/bin/env bash
# OLD NEW [FOLDER...]: converts every OBJ file of the example, the golden data, the shared corpus
# (when it lies beside the checkout), the assimp test models (when installed), the FOLDERs and a
# few generated models with both binaries, in every option set at -j 1 and -j 8, and compares
# every output file, standard output and standard error byte for byte. Prints each difference
# and a closing count; exits 1 when any output differs.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
old="$(realpath "$1")" new="$(realpath "$2")"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

folders=("$root/examples" "$root/tests/data/lamp/pov3" "$@")
[ -d "$root/../shared/corpus" ] && while IFS= read -r d; do folders+=("$d"); done \
    < <(find "$root/../shared/corpus" -name '*.obj' -printf '%h\n' | sort -u)
[ -d /usr/share/assimp/models/OBJ ] && folders+=(/usr/share/assimp/models/OBJ)
generated="$work/generated"
mkdir -p "$generated"
for model in usual:3 borrow:3 single:3 bare:2; do
    "$(dirname "$old")/meshferry_generate" "${model%%:*}" "${model##*:}" "$generated/${model%%:*}.obj" >/dev/null
done
folders+=("$generated")

option_sets=("" "-uv" "-ct" "-uv -ct" "-tr" "-sm" "-sm=30 -uv" "-zup" "-q" "-q -uv" "-uv -ct -tr -sm -zup" "-lines -view=30" "-uv -ct -tr -lines=0.1 -view=-45,10")
runs=0 differing=0
for folder in "${folders[@]}"; do
    for obj in "$folder"/*.obj "$folder"/*.OBJ; do
        [ -f "$obj" ] || continue
        for options in "${option_sets[@]}"; do
            for threads in 1 8; do
                for side in old new; do
                    rm -rf "$work/$side" && mkdir -p "$work/$side"
                    binary="$old"
                    [ "$side" = new ] && binary="$new"
                    # shellcheck disable=SC2086
                    (cd "$work/$side" && "$binary" $options -j "$threads" -o out "$obj" \
                        >stdout 2>stderr; echo "$?" >status)
                done
                runs=$((runs + 1))
                if ! diff -r "$work/old" "$work/new" >"$work/diff" 2>&1; then
                    differing=$((differing + 1))
                    echo "DIFFERS: $obj [$options -j $threads]"
                    head -20 "$work/diff"
                fi
            done
        done
    done
done
echo "$runs runs, $differing differing"
[ "$differing" -eq 0 ]
