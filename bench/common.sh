# What the timing scripts of bench/ share; sourced, with root set to the project's root.
data="$root/bench/data"
build="$root/build"

# Generates bench/data/MODEL.obj (a layout and a size in MB, as "usual100") unless it is there.
ensure_model() {
    local model="$1"
    mkdir -p "$data"
    [ -f "$data/$model.obj" ] && return
    if [ ! -x "$build/meshferry_generate" ]; then
        cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
        cmake --build "$build" -j"$(nproc)" --target meshferry_generate >/dev/null
    fi
    "$build/meshferry_generate" "${model%%[0-9]*}" "${model##*[a-z]}" "$data/$model.obj"
}

# MODEL COMMAND... -> wall seconds of one run of the command in bench/data, into outputs that do
# not exist yet: replacing 240 MB of outputs makes the file system free the old ones in the
# renaming thread, which would hide the conversion.
fresh_seconds() {
    local model="$1" start end
    shift
    rm -f "$data/$model.inc" "$data/${model}u.udo" "$data/$model.pov" "$data/${model}t.inc"
    start="$(date +%s.%N)"
    (cd "$data" && "$@" >/dev/null 2>&1)
    end="$(date +%s.%N)"
    echo "$end - $start" | bc -l
}

# The median of the numbers on standard input, one per line.
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
