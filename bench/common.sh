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

# Installs bc when it is missing, builds the converter and the model generator, and generates
# MODEL unless it is there: what every timing script needs first.
prepare_timing() {
    command -v bc >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq bc >/dev/null
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j"$(nproc)" --target meshferry meshferry_generate >/dev/null
    ensure_model "$1"
}

# Installs hyperfine when it is missing, builds the converter and makes the data folder: what the
# scripts that time models of their own need first.
prepare_converter() {
    command -v hyperfine >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hyperfine >/dev/null
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j"$(nproc)" --target meshferry >/dev/null
    mkdir -p "$data"
}

# DIR COUNT FOLDER STEM: folders DIR/1 .. DIR/COUNT, each with links to FOLDER/STEM.obj and its
# STEM.mtl, so that COUNT conversions of one model can run at once, each into a folder of its own.
link_copies() {
    local k
    for k in $(seq 1 "$2"); do
        mkdir -p "$1/$k"
        ln -s "$3/$4.obj" "$1/$k/$4.obj"
        ln -s "$3/$4.mtl" "$1/$k/$4.mtl"
    done
}

# DIR COUNT STEM [OPTIONS...] -> wall seconds of COUNT one-thread conversions at once, of
# DIR/k/STEM.obj for k = 1 .. COUNT (made by link_copies).
copies_seconds() {
    local dir="$1" count="$2" stem="$3" start end k
    shift 3
    start="$(date +%s.%N)"
    for k in $(seq 1 "$count"); do
        (cd "$dir/$k" && "$build/meshferry" -j 1 "$@" "$stem.obj" >/dev/null 2>&1) &
    done
    wait
    end="$(date +%s.%N)"
    echo "$end - $start" | bc -l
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
