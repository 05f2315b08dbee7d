#!/usr/bin/env bash
# `--ingredients FILE -o OUT` beside its anchor `--export-json FILE -o OUT`
# on a generated collection of SIZE (1,000,000) recipes, run in turns RUNS
# (5) times each: the median times, their ratio (goal: at most 3x) and the
# peak memory (goal: under 64 MB), from /usr/bin/time -v. BEFORE names
# another build's tarvel to measure in the same run, for a before and after.
# Builds a release build in BUILD (build-bench) and keeps the collection in
# DATA (BUILD/compare-data), as bench/compare.sh does; the outputs go to a
# temporary folder beside DATA, removed at the end.
#   bash bench/ingredients.sh
#   BEFORE=/path/to/old/tarvel RUNS=3 bash bench/ingredients.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
data=${DATA:-$build/compare-data}
n=${SIZE:-1000000}
runs=${RUNS:-5}

command -v /usr/bin/time >/dev/null || { echo "ingredients.sh needs /usr/bin/time (Debian: time)" >&2; exit 1; }
mkdir -p "$data"
data=$(cd "$data" && pwd)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEL_TESTS=OFF -DTARVEL_BENCH=ON -DTARVEL_SANITIZE=OFF \
    -DTARVEL_FUZZ=OFF >/dev/null
nice cmake --build "$build" -j"$(nproc)" --target tarvel collection_gen >/dev/null
file=$data/c$n.tvl
if [[ ! -s $file ]]; then
    echo "generating $n recipes..." >&2
    "$build/bench/collection_gen" "$n" "$data/c$n"
    rm -f "$data/c$n.txt" "$data/c$n.csv"
fi
results=$(mktemp -d -p "$data")
trap 'rm -rf "$results"' EXIT
# Settings of the program's own, so that nothing of the user's is read.
export XDG_CONFIG_HOME=$results/config

exes=("after=$(realpath "$build/tarvel")")
[[ -n ${BEFORE:-} ]] && exes=("before=$(realpath "$BEFORE")" "${exes[@]}")
# measure LABEL COMMAND...: appends "LABEL seconds kilobytes" to the log.
measure() {
    local label=$1
    shift
    /usr/bin/time -f "$label %e %M" -a -o "$results/log" "$@" >/dev/null
}
for ((run = 0; run < runs; ++run)); do
    for exe in "${exes[@]}"; do
        measure "${exe%%=*}:json" "${exe#*=}" --export-json "$file" -o "$results/out.json"
        measure "${exe%%=*}:ingredients" "${exe#*=}" --ingredients "$file" -o "$results/out.json"
    done
done

python3 - "$results/log" "$n" <<'PY'
import statistics, sys
times, peaks = {}, {}
for line in open(sys.argv[1]):
    label, seconds, kb = line.split()
    times.setdefault(label, []).append(float(seconds))
    peaks[label] = max(peaks.get(label, 0), int(kb))
print(f"{int(sys.argv[2]):,} recipes, medians of {len(next(iter(times.values())))} runs")
print("| build | --export-json | --ingredients | ratio (<= 3x) | peak (< 64 MB) |")
print("|---|---|---|---|---|")
for build in ("before", "after"):
    if f"{build}:json" not in times:
        continue
    json, ingredients = (statistics.median(times[f"{build}:{k}"]) for k in ("json", "ingredients"))
    peak = peaks[f"{build}:ingredients"] / 1024
    print(f"| {build} | {json:.2f} s | {ingredients:.2f} s | {ingredients / json:.2f}x | {peak:.0f} MB |")
PY
