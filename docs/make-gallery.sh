#!/usr/bin/env bash
# Makes docs/gallery.png: real models converted by Meshferry and rendered by POV-Ray 3.7, each
# labelled with its command line. Needs povray, ImageMagick and the OBJ test models of Debian's
# assimp-testmodels (the README's install line). Usage: docs/make-gallery.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
models=/usr/share/assimp/models/OBJ
[ -d "$models" ] || { echo "needs the assimp test models: apt-get install assimp-testmodels" >&2; exit 1; }
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target meshferry >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$models"/* "$root"/examples/* "$work"/
cd "$work"
# options and model of each picture, in the order of the sheet
tiles=("-uv -view=30,20 lamp.obj" "-uv -ct -view=-35,20 spider.obj" "-view=-140 WusonOBJ.obj"
    "-zup -sm -view=35,25 regr01.obj" "-zup -tr -view=-35,30 regr01.obj" "-view=45,30 cube_with_vertexcolors.obj")
pictures=()
for k in "${!tiles[@]}"; do
    set -- ${tiles[$k]}
    model="${!#}"
    "$root/build/meshferry" -q "$@" >/dev/null 2>&1
    povray -D +W400 +H300 +A0.3 "+I${model%.obj}.pov" "+Otile$k.png" >/dev/null 2>&1
    convert "tile$k.png" -gravity south -background white -splice 0x26 -font DejaVu-Sans-Mono \
        -pointsize 13 -annotate +0+4 "meshferry ${tiles[$k]}" "label$k.png"
    pictures+=("label$k.png")
done
# two rows of three
# without the time chunks, so that the same pixels make the same file
convert \( "${pictures[@]:0:3}" +append \) \( "${pictures[@]:3:3}" +append \) -append \
    -strip -define png:exclude-chunks=date,time "$root/docs/gallery.png"
echo "wrote docs/gallery.png"
