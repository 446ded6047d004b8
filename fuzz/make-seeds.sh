#!/usr/bin/env bash
# Builds the seed corpus in DIR from the example model and the shared OBJ test files: each seed
# is a flag byte, an OBJ file, and the MTL file it names (when there is one).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: make-seeds.sh DIR}"
mkdir -p "$out"
n=0
for obj in "$root"/examples/*.obj "$root"/../shared/corpus/*/*.obj; do
    [ -f "$obj" ] || continue
    folder="$(dirname "$obj")"
    library="$(grep -m1 -E '^mtllib ' "$obj" | sed -e 's/^mtllib //' -e 's/\r$//' || true)"
    for flags in 0 3; do
        n=$((n + 1))
        {
            printf "\\x0$flags"
            cat "$obj"
            if [ -n "$library" ] && [ -f "$folder/$library" ]; then
                printf '\n#%%MTL%%\n'
                cat "$folder/$library"
            fi
        } > "$out/seed_$n"
    done
done
echo "$n seeds in $out"
