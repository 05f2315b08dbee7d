#!/usr/bin/env bash
# The exports into a folder on a generated collection of RECIPES (100,000)
# recipes, each beside the copy of its output with cp -r as the anchor, with
# the elapsed time and the peak resident size from /usr/bin/time -v:
#   --export-markdown FILE -o DIR     vs  cp -r DIR
#   --export-html FILE -o DIR         vs  cp -r DIR
# Builds tarvel and collection_gen in BUILD (build-bench, configured as a
# release build when new) and keeps the files in DATA (BUILD/folder-data).
#   bash bench/folder_export.sh
#   BUILD=build RECIPES=10000 JOBS=8 bash bench/folder_export.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
data=${DATA:-$build/folder-data}
recipes=${RECIPES:-100000}

command -v /usr/bin/time >/dev/null || { echo "folder_export.sh needs /usr/bin/time (Debian: time)" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEL_TESTS=OFF -DTARVEL_BENCH=ON >/dev/null
fi
cmake -S . -B "$build" -DTARVEL_BENCH=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target tarvel collection_gen >/dev/null
tarvel=$build/tarvel
mkdir -p "$data"
[ -f "$data/c$recipes.tvl" ] || "$build/bench/collection_gen" "$recipes" "$data/c$recipes" >/dev/null

# Runs a command under /usr/bin/time -v and prints "seconds peak-MB".
measure() {
    local log
    log=$(mktemp)
    /usr/bin/time -v "$@" >/dev/null 2>"$log" || { cat "$log" >&2; rm -f "$log"; exit 1; }
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = t[n] + 60 * t[n-1] + (n > 2 ? 3600 * t[n-2] : 0) }
                /Maximum resident set size/ { kb = $2 }
                END { printf "%6.2f s %7.1f MB", s, kb / 1024 }' "$log"
    rm -f "$log"
}

echo "$recipes recipes; collection $(awk -v b="$(stat -c %s "$data/c$recipes.tvl")" 'BEGIN { printf "%.1f", b / 1048576 }') MB"
for format in markdown html; do
    rm -rf "$data/$format" "$data/$format-copy"
    sync
    printf '%-40s %s\n' "--export-$format" "$(measure "$tarvel" --export-$format "$data/c$recipes.tvl" -o "$data/$format")"
    sync
    printf '%-40s %s\n' "cp -r of its $(find "$data/$format" -type f | wc -l) files, $(du -sm "$data/$format" | cut -f1) MB" \
        "$(measure cp -r "$data/$format" "$data/$format-copy")"
    rm -rf "$data/$format-copy"
done
