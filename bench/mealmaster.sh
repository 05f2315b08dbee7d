#!/usr/bin/env bash
# Meal-Master import and export on a generated collection of RECIPES
# (100,000) recipes, each beside its anchor, with the elapsed time and the
# peak resident size from /usr/bin/time -v:
#   --import ARCHIVE --into NEW       vs  cat ARCHIVE (and its size)
#   --export-mmf FILE -o OUT          vs  --export-text FILE -o OUT
# The archive is the collection's own --export-mmf. Builds tarvel and
# collection_gen in BUILD (build-bench, configured as a release build when
# new) and keeps the files in DATA (BUILD/mealmaster-data).
#   bash bench/mealmaster.sh
#   BUILD=build RECIPES=10000 bash bench/mealmaster.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
data=${DATA:-$build/mealmaster-data}
recipes=${RECIPES:-100000}

command -v /usr/bin/time >/dev/null || { echo "mealmaster.sh needs /usr/bin/time (Debian: time)" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEL_TESTS=OFF -DTARVEL_BENCH=ON >/dev/null
fi
cmake -S . -B "$build" -DTARVEL_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tarvel collection_gen >/dev/null
tarvel=$build/tarvel
mkdir -p "$data"
[ -f "$data/c$recipes.tvl" ] || "$build/bench/collection_gen" "$recipes" "$data/c$recipes" >/dev/null
"$tarvel" --export-mmf "$data/c$recipes.tvl" -o "$data/a$recipes.mmf"

# Runs a command under /usr/bin/time -v and prints "seconds peak-MB".
measure() {
    local log
    log=$(mktemp)
    /usr/bin/time -v "$@" >/dev/null 2>"$log" || { cat "$log" >&2; rm -f "$log"; [ "$1" = "$tarvel" ] || exit 1; }
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = t[n] + 60 * t[n-1] + (n > 2 ? 3600 * t[n-2] : 0) }
                /Maximum resident set size/ { kb = $2 }
                END { printf "%6.2f s %7.1f MB", s, kb / 1024 }' "$log"
    rm -f "$log"
}

size_mb=$(awk -v b="$(stat -c %s "$data/a$recipes.mmf")" 'BEGIN { printf "%.1f", b / 1048576 }')
echo "$recipes recipes; Meal-Master archive $size_mb MB; collection $(awk -v b="$(stat -c %s "$data/c$recipes.tvl")" 'BEGIN { printf "%.1f", b / 1048576 }') MB"
rm -f "$data/imported.tvl"
printf '%-40s %s\n' "cat archive" "$(measure cat "$data/a$recipes.mmf")"
printf '%-40s %s\n' "--import archive --into new" "$(measure "$tarvel" --import "$data/a$recipes.mmf" --into "$data/imported.tvl")"
printf '%-40s %s\n' "--resave (the collection alone)" "$(measure "$tarvel" --resave "$data/imported.tvl" "$data/resaved.tvl")"
printf '%-40s %s\n' "--export-text" "$(measure "$tarvel" --export-text "$data/c$recipes.tvl" -o "$data/out.txt")"
printf '%-40s %s\n' "--export-mmf" "$(measure "$tarvel" --export-mmf "$data/c$recipes.tvl" -o "$data/out.mmf")"
