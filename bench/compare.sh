#!/usr/bin/env bash
# The program on generated collections of 100,000 and 1,000,000 recipes, each
# measure beside its anchor in the same run, as a table of ratios with the
# peak memory of both, at every size:
#   --export-text FILE | cat               vs  cat FILE | cat
#   --search FILE --name борщ              vs  rg -i -c борщ TEXT
#   --resave FILE OUT (with its fsync)     vs  cp FILE OUT && sync OUT
#   --export-text (reading all recipes)    vs  sqlite3 DB 'select * from recipes'
#     (both writing to /dev/null, as hyperfine runs them, with no pipe)
#   FILE in the window: the time until the window shows with the tree, and
#   the peak memory once idle, against the file's size
# A measure that misses its goal is marked "(over)". A goal set for one size
# holds at the other too, except the window's, which has one for 1M (used
# from 1M up) and one for 100k (used below). Times are medians of RUNS (5)
# hyperfine runs; memory is the peak resident size, from /usr/bin/time -v
# (of a pipeline: its largest process) or, in the window, VmHWM read a
# second after the window shows.
#
# Needs hyperfine, sqlite3, ripgrep, Xvfb and xdotool (Debian: hyperfine
# sqlite3 ripgrep xvfb xdotool time). Builds a release build in BUILD
# (build-bench) and keeps the generated files in DATA (BUILD/compare-data):
# for each size the collection (.tvl), the same recipes as UTF-8 text (.txt,
# searched by ripgrep) and as an SQLite database. EXE measures another
# build's tarvel instead of building one (BUILD then only makes collections
# that DATA lacks). The program runs with settings, backups and recovery
# files of its own in a temporary folder, removed at the end. Relative paths
# in BUILD, DATA and EXE are taken from the repository's top.
#   bash bench/compare.sh                 # both sizes
#   SIZES=100000 RUNS=3 bash bench/compare.sh
#   EXE=/path/to/other/tarvel DATA=/path/to/compare-data bash bench/compare.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
data=${DATA:-$build/compare-data}
sizes=${SIZES:-100000 1000000}
runs=${RUNS:-5}
word=борщ

for tool in hyperfine sqlite3 rg Xvfb xdotool /usr/bin/time python3; do
    command -v "$tool" >/dev/null || { echo "compare.sh needs $tool" >&2; exit 1; }
done

mkdir -p "$data"
data=$(cd "$data" && pwd)
missing=0
for n in $sizes; do
    for ext in tvl txt sqlite; do
        [[ -s $data/c$n.$ext ]] || missing=1
    done
done
targets=()
[[ -z ${EXE:-} ]] && targets+=(tarvel)
((missing)) && targets+=(collection_gen)
if ((${#targets[@]})); then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEL_TESTS=OFF -DTARVEL_BENCH=ON \
        -DTARVEL_SANITIZE=OFF -DTARVEL_FUZZ=OFF "${launcher[@]}" >/dev/null
    nice cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
fi
exe=$(realpath "${EXE:-$build/tarvel}")
[[ -x $exe ]] || { echo "compare.sh: no program at $exe" >&2; exit 1; }
results=$(mktemp -d)

# Settings, backups and recovery files of the program's own, so that every
# run starts alike and nothing of the user's is read or written.
export XDG_CONFIG_HOME=$results/home/config XDG_DATA_HOME=$results/home/data \
    XDG_STATE_HOME=$results/home/state XDG_CACHE_HOME=$results/home/cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"

# A display of our own for the window.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$results"; }
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done

# median SIZE NAME COMMAND: the median time of the command, in seconds.
median() {
    local json=$results/$1-$2.json
    hyperfine --runs "$runs" --warmup 1 --style none --export-json "$json" "$3" >/dev/null
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$json"
}
# peak COMMAND...: the peak resident size of the command, in bytes.
peak() {
    local log=$results/time.log
    /usr/bin/time -v -o "$log" "$@" >/dev/null
    echo $(($(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log") * 1024))
}
# peak_window FILE: the peak resident size of the program idle with FILE in
# its window, in bytes.
peak_window() {
    local log=$results/window.log
    MEMORY_LOG=$log bash bench/open_window.sh "$exe" "$1"
    echo $(($(cat "$log") * 1024))
}

echo "tarvel: $exe" >&2
declare -A t m
for n in $sizes; do
    base=$data/c$n
    if [[ ! -s $base.tvl || ! -s $base.txt || ! -s $base.sqlite ]]; then
        echo "generating $n recipes..." >&2
        "$build/bench/collection_gen" "$n" "$base"
        rm -f "$base.sqlite"
        sqlite3 "$base.sqlite" \
            "create table recipes(book text, chapter text, name text, ingredients text, method text, notes text, rating integer);" \
            ".import --csv $base.csv recipes"
        rm -f "$base.csv"
    fi
    file=$base.tvl
    out=$data/out.tvl
    pipe="sh -c 'cat $file | cat >/dev/null'"
    text="sh -c '$exe --export-text $file | cat >/dev/null'"
    read="$exe --export-text $file"
    search="$exe --search $file --name $word"
    rg="rg -i -c $word $base.txt"
    copy="cp $file $out && sync $out"
    resave="$exe --resave $file $out"
    sqlite="sqlite3 $base.sqlite 'select * from recipes'"

    # ripgrep counts lines: the recipes named after the dish, and the chapter
    # headings named after it on top; tarvel should find just those recipes.
    found=$results/found.json
    "$exe" --search "$file" --name "$word" -o "$found"
    echo "$n recipes: rg -i -c $word counts $(rg -i -c "$word" "$base.txt") lines" \
        "(chapter headings among them: $(rg -i -c "^$word [0-9]+\r?\$" "$base.txt" || echo 0));" \
        "tarvel --search finds $(python3 -c 'import json,sys
def count(v):
    if isinstance(v, dict):
        return len(v.get("recipes", [])) + sum(count(x) for k, x in v.items() if k != "recipes")
    return sum(count(x) for x in v) if isinstance(v, list) else 0
print(count(json.load(open(sys.argv[1]))))' "$found") recipes" >&2

    echo "measuring $n recipes..." >&2
    t[$n,pipe]=$(median "$n" pipe "$pipe")
    t[$n,text]=$(median "$n" text "$text")
    t[$n,rg]=$(median "$n" rg "$rg")
    t[$n,search]=$(median "$n" search "$search")
    t[$n,copy]=$(median "$n" copy "$copy")
    t[$n,resave]=$(median "$n" resave "$resave")
    t[$n,sqlite]=$(median "$n" sqlite "$sqlite")
    t[$n,read]=$(median "$n" read "$read")
    t[$n,window]=$(median "$n" window "bash bench/open_window.sh $exe $file")
    m[$n,file]=$(stat -c %s "$file")
    m[$n,pipe]=$(peak sh -c "cat $file | cat >/dev/null")
    m[$n,text]=$(peak sh -c "$exe --export-text $file | cat >/dev/null")
    m[$n,rg]=$(peak rg -i -c "$word" "$base.txt")
    m[$n,search]=$(peak "$exe" --search "$file" --name "$word")
    m[$n,copy]=$(peak sh -c "cp $file $out && sync $out")
    m[$n,resave]=$(peak "$exe" --resave "$file" "$out")
    m[$n,sqlite]=$(peak sqlite3 "$base.sqlite" "select * from recipes")
    m[$n,read]=$(peak "$exe" --export-text "$file")
    m[$n,window]=$(peak_window "$file")
    rm -f "$out"
done

python3 - "$sizes" "$(for k in "${!t[@]}"; do echo "t $k ${t[$k]}"; done; for k in "${!m[@]}"; do echo "m $k ${m[$k]}"; done)" <<'PY'
import sys
sizes = sys.argv[1].split()
t, m = {}, {}
for line in sys.argv[2].splitlines():
    kind, key, value = line.split()
    n, name = key.split(",")
    (t if kind == "t" else m)[(n, name)] = float(value)

def label(n):
    n = int(n)
    return f"{n // 1000000}M" if n % 1000000 == 0 else f"{n // 1000}k"

def mb(b):
    return f"{b / 2**20:.0f} MB"

def over(text, value, goal):
    return text + (" (over)" if goal is not None and value > goal else "")

MB = 2**20
# title, program, anchor, anchor's title, time ratio goal, peak goal (bytes)
measures = [
    ("`--export-text` vs `cat FILE \\| cat`", "text", "pipe", 2.0, 64 * MB),
    ("`--search FILE --name борщ` vs `rg -i -c борщ` on the UTF-8 text", "search", "rg", 1.5, 64 * MB),
    ("`--resave` vs `cp` + `sync`", "resave", "copy", 1.5, None),
    ("`--export-text` (reading) vs `sqlite3 DB 'select * from recipes'`", "read", "sqlite", 0.3, None),
]
print("| measure | size | tarvel | anchor | ratio | tarvel peak | anchor peak | goal |")
print("|---|---|---|---|---|---|---|---|")
for title, prog, anchor, ratio_goal, peak_goal in measures:
    for n in sizes:
        r = t[(n, prog)] / t[(n, anchor)]
        goal = f"<= {ratio_goal:g}x" + (f", <= {mb(peak_goal)} peak" if peak_goal else "")
        print(f"| {title} | {label(n)} | {t[(n, prog)]:.3f} s | {t[(n, anchor)]:.3f} s | "
              f"{over(f'{r:.2f}x', r, ratio_goal)} | {over(mb(m[(n, prog)]), m[(n, prog)], peak_goal)} | "
              f"{mb(m[(n, anchor)])} | {goal} |")
for n in sizes:
    time_goal, size_goal = (1.0, 1.3) if int(n) >= 1000000 else (0.4, 1.5)
    w, r = t[(n, "window")], m[(n, "window")] / m[(n, "file")]
    print(f"| window: opened, tree shown, idle (peak vs the file) | {label(n)} | {over(f'{w:.3f} s', w, time_goal)} | "
          f"file {mb(m[(n, 'file')])} | {over(f'{r:.2f}x', r, size_goal)} | {mb(m[(n, 'window')])} | - | "
          f"<= {time_goal:g} s, <= {size_goal:g}x the file |")
PY
