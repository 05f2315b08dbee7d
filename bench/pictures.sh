#!/usr/bin/env bash
# Opening, saving and --resave of a generated collection of 100,000 recipes
# with 10,000 pictures of 500 KB (about 5 GB) beside the same collection
# without pictures, and cp + sync of each file as the anchor of the two
# writes. Builds a release build in build-bench/; the files go to DATA (by
# default a folder in the temporary folder, about 15 GB at the peak) and are
# removed at the end unless KEEP=1. Prints one line per run: what, seconds,
# peak memory (MB).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
data=${DATA:-${TMPDIR:-/tmp}/tarvel-pictures-bench}
runs=${RUNS:-3}
pictures=${PICTURES:-10000}
size=${SIZE:-512000}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEL_TESTS=OFF -DTARVEL_BENCH=ON > /dev/null
cmake --build "$build" -j"${JOBS:-8}" --target tarvel collection_gen collection_open > /dev/null
mkdir -p "$data"
[[ -f $data/plain.tvl ]] || "$build/bench/collection_gen" 100000 "$data/plain"
[[ -f $data/pictures.tvl ]] || "$build/bench/collection_gen" 100000 "$data/pictures" "$pictures" "$size"
rm -f "$data"/plain.txt "$data"/plain.csv

measure() { # what, command...
    local what=$1
    shift
    /usr/bin/time -f '%e %M' -o "$data/time" "$@" > /dev/null
    read -r seconds kb < "$data/time"
    printf '%-22s %8s s %8d MB\n' "$what" "$seconds" "$((kb / 1024))"
}

for name in plain pictures; do
    file=$data/$name.tvl
    printf '%s: %d bytes\n' "$name" "$(stat -c %s "$file")"
    cat "$file" > /dev/null # the same warm cache for every run
    for ((i = 0; i < runs; i++)); do
        measure "open $name" "$build/bench/collection_open" "$file"
    done
    for ((i = 0; i < runs; i++)); do
        rm -f "$data/out.tvl"
        measure "open+save $name" "$build/bench/collection_open" "$file" "$data/out.tvl"
        rm -f "$data/out.tvl"
        measure "--resave $name" env XDG_DATA_HOME="$data/xdg" "$build/tarvel" --resave "$file" "$data/out.tvl"
        cmp -s "$file" "$data/out.tvl" || { echo "--resave $name differs" >&2; exit 1; }
        rm -f "$data/out.tvl"
        measure "cp+sync $name" sh -c 'cp "$1" "$2" && sync "$2"' sh "$file" "$data/out.tvl"
    done
done
rm -f "$data/out.tvl" "$data/time"
[[ ${KEEP:-0} == 1 ]] || rm -rf "$data"
