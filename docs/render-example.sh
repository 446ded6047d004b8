#!/usr/bin/env bash
# Renders the example model from the converter's output into docs/lamp.png (needs povray).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target meshferry >/dev/null
cp "$root/examples/lamp.obj" "$root/examples/lamp.mtl" "$root/examples/wood.png" "$work/"
cd "$work"
"$root/build/meshferry" -uv lamp.obj >/dev/null 2>&1
povray +Ilamp.pov +Olamp.png +W480 +H360 +A0.3 -D >/dev/null 2>&1
cp lamp.png "$root/docs/lamp.png"
echo "wrote docs/lamp.png"
