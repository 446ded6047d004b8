#!/usr/bin/env bash
# One face of 10^6 corners against a mesh of 10^6 triangles of the same vertices, timed side by
# side: a convex outline (a fan), a wavy one (teeth as deep as its edges are long), a zigzag star
# (long thin teeth), an L whose sides are cut into collinear runs, a strip ten turns round a
# spiral and a star of random radii (the hardest case for the ear test), all cut by ears but the
# first.
# Usage: bench/polygons.sh [RUNS] [CORNERS]   (default 5 runs, 1000000 corners)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}" corners="${2:-1000000}"
source "$root/bench/common.sh"
prepare_converter
cd "$data"
# NAME INNER_RADIUS FACE: the vertices on a ring, every other one at INNER_RADIUS, then one face
# of all of them ("polygon") or their fan of triangles ("triangles")
make_model() {
    [ -f "$1.obj" ] && return
    awk -v n="$corners" -v inner="$2" -v face="$3" 'BEGIN {
        pi = atan2(0, -1)
        for (k = 0; k < n; ++k) {
            r = k % 2 ? inner : 1
            printf "v %.9f %.9f 0\n", r * cos(2 * pi * k / n), r * sin(2 * pi * k / n)
        }
        if (face == "polygon") {
            printf "f"
            for (k = 1; k <= n; ++k) printf " %d", k
            printf "\n"
        } else {
            for (k = 2; k < n; ++k) printf "f 1 %d %d\n", k, k + 1
        }
    }' > "$1.obj"
}
wave="$(awk -v n="$corners" 'BEGIN { printf "%.12f", 1 - 3 * 2 * atan2(0, -1) / n }')"
make_model convex$corners 1 polygon
make_model wavy$corners "$wave" polygon
make_model zigzag$corners 0.7 polygon
make_model triangles$corners 0.7 triangles
# NAME: lcollinear, spiral or star, as one face of about $corners corners
make_shape() {
    [ -f "$1$corners.obj" ] && return
    awk -v n="$corners" -v shape="$1" 'BEGIN {
        pi = atan2(0, -1); srand(7)
        if (shape == "lcollinear") {
            split("0 0 2 0 2 1 1 1 1 2 0 2", c, " ")
            per = int(n / 6)
            for (s = 0; s < 6; ++s) {
                x0 = c[2 * s + 1]; y0 = c[2 * s + 2]; t = (s + 1) % 6; x1 = c[2 * t + 1]; y1 = c[2 * t + 2]
                for (k = 0; k < per; ++k)
                    printf "v %.9f %.9f 0\n", x0 + (x1 - x0) * k / per, y0 + (y1 - y0) * k / per
            }
            m = 6 * per
        } else if (shape == "spiral") {
            half = int(n / 2)
            for (k = 0; k < half; ++k) {
                th = 20 * pi * k / half; r = 1 + th
                printf "v %.9f %.9f 0\n", r * cos(th), r * sin(th)
            }
            for (k = half - 1; k >= 0; --k) {
                th = 20 * pi * k / half; r = 0.5 + th
                printf "v %.9f %.9f 0\n", r * cos(th), r * sin(th)
            }
            m = 2 * half
        } else {
            for (k = 0; k < n; ++k) {
                r = 0.2 + 0.8 * rand()
                printf "v %.9f %.9f 0\n", r * cos(2 * pi * k / n), r * sin(2 * pi * k / n)
            }
            m = n
        }
        printf "f"
        for (k = 1; k <= m; ++k) printf " %d", k
        printf "\n"
    }' > "$1$corners.obj"
}
for shape in lcollinear spiral star; do make_shape $shape; done
# each at one thread (the cost of cutting one face against that of reading as many triangles) and
# with every core (where the triangles' lines are read in parallel and one face is cut on one thread)
commands=()
for jobs in "-j 1" ""; do
    for model in triangles convex wavy zigzag lcollinear spiral star; do
        commands+=("$build/meshferry -q $jobs $model$corners.obj")
    done
done
hyperfine -N -w 1 -r "$runs" --output=null "${commands[@]}"
