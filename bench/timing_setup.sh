# Sourced by the timing scripts of the command line (ingredients.sh,
# duplicates.sh): builds a release build in BUILD (build-bench), makes a
# generated collection of SIZE (1,000,000) recipes in DATA
# (BUILD/compare-data) once, and gives
#   $file     the collection
#   $results  a temporary folder beside DATA, removed at the end
#   exes      "after=TARVEL", with "before=BEFORE" first when BEFORE is set
#   measure LABEL COMMAND...  appends "LABEL seconds kilobytes user system"
#             (wall and CPU times, peak memory) to $results/log.
# The script sets $script (its name, for messages) first.
build=${BUILD:-build-bench}
data=${DATA:-$build/compare-data}
n=${SIZE:-1000000}

command -v /usr/bin/time >/dev/null || { echo "$script needs /usr/bin/time (Debian: time)" >&2; exit 1; }
mkdir -p "$data"
data=$(cd "$data" && pwd)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEL_TESTS=OFF -DTARVEL_BENCH=ON -DTARVEL_SANITIZE=OFF \
    -DTARVEL_FUZZ=OFF >/dev/null
nice cmake --build "$build" -j"${JOBS:-$(nproc)}" --target tarvel collection_gen >/dev/null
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
measure() {
    local label=$1
    shift
    /usr/bin/time -f "$label %e %M %U %S" -a -o "$results/log" "$@" >/dev/null 2>&1
}
