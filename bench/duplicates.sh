#!/usr/bin/env bash
# `--duplicates FILE -o OUT` beside its anchors `cat FILE` and `--export-json
# FILE -o OUT` on a generated collection of SIZE (1,000,000) recipes, run in
# turns RUNS (3) times each: the median wall times (goal: at most 10 s), the
# CPU time, which tells what fewer processors would make of it, and the
# peak memory (goal: under 1 GB), from /usr/bin/time. The collection of
# bench/collection_gen draws every recipe from a few dishes and ingredients,
# so nearly every recipe shares its bands with many others: the hardest
# case for the comparing. BEFORE names another build's tarvel to measure in
# the same run, for a before and after. Builds a release build in BUILD
# (build-bench) and keeps the collection in DATA (BUILD/compare-data), as
# bench/compare.sh does; the outputs go to a temporary folder beside DATA,
# removed at the end.
#   bash bench/duplicates.sh
#   BEFORE=/path/to/old/tarvel RUNS=1 JOBS=6 bash bench/duplicates.sh
set -euo pipefail
cd "$(dirname "$0")/.."
script=duplicates.sh
runs=${RUNS:-3}
source bench/timing_setup.sh

for ((run = 0; run < runs; ++run)); do
    measure cat cat "$file"
    for exe in "${exes[@]}"; do
        measure "${exe%%=*}:json" "${exe#*=}" --export-json "$file" -o "$results/out.json"
        measure "${exe%%=*}:duplicates" "${exe#*=}" --duplicates "$file" -o "$results/out.json"
    done
done

python3 - "$results/log" "$n" <<'PY'
import statistics, sys
times, peaks, cpus = {}, {}, {}
for line in open(sys.argv[1]):
    label, seconds, kb, user, system = line.split()
    times.setdefault(label, []).append(float(seconds))
    cpus.setdefault(label, []).append(float(user) + float(system))
    peaks[label] = max(peaks.get(label, 0), int(kb))
print(f"{int(sys.argv[2]):,} recipes, medians of {len(times['cat'])} runs; cat FILE: {statistics.median(times['cat']):.2f} s")
print("| build | --export-json | --duplicates (<= 10 s) | its CPU | peak (< 1 GB) |")
print("|---|---|---|---|---|")
for build in ("before", "after"):
    if f"{build}:json" not in times:
        continue
    json, duplicates = (statistics.median(times[f"{build}:{k}"]) for k in ("json", "duplicates"))
    cpu = statistics.median(cpus[f"{build}:duplicates"])
    peak = peaks[f"{build}:duplicates"] / 1024
    print(f"| {build} | {json:.2f} s | {duplicates:.2f} s | {cpu:.1f} s | {peak:.0f} MB |")
PY
