#!/usr/bin/env bash
# The program on generated collections of 100,000 and 1,000,000 recipes, each
# measure beside its anchor in the same run, as a table of ratios:
#   --export-text FILE -o /dev/null      vs  cat FILE
#   --export-text (reading all recipes)  vs  sqlite3 DB "select * from recipes"
#   --resave FILE OUT (with its fsync)   vs  cp FILE OUT && sync OUT
#   --export-json                        vs  --export-text
#   opening FILE in the window           vs  --export-text
#   peak memory with FILE in the window  vs  the file's size
# and the growth of each from 100k to 1M. Times are medians of RUNS (5)
# hyperfine runs; memory is the peak resident size from /usr/bin/time -v.
#
# Needs hyperfine, sqlite3, ripgrep, Xvfb and xdotool (Debian: hyperfine
# sqlite3 ripgrep xvfb xdotool time). Builds a release build in BUILD
# (build-bench) and keeps the generated files in DATA (BUILD/compare-data):
# for each size the collection (.tvl), the same recipes as UTF-8 text (.txt,
# searched by ripgrep as a further anchor) and as an SQLite database.
#   bash bench/compare.sh                 # both sizes
#   SIZES=100000 RUNS=3 bash bench/compare.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
data=${DATA:-$build/compare-data}
sizes=${SIZES:-100000 1000000}
runs=${RUNS:-5}

for tool in hyperfine sqlite3 rg Xvfb xdotool /usr/bin/time python3; do
    command -v "$tool" >/dev/null || { echo "compare.sh needs $tool" >&2; exit 1; }
done

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEL_TESTS=OFF -DTARVEL_BENCH=ON \
    -DTARVEL_SANITIZE=OFF -DTARVEL_FUZZ=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target tarvel collection_gen >/dev/null
exe=$PWD/$build/tarvel
mkdir -p "$data"
data=$(cd "$data" && pwd)
results=$(mktemp -d)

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
peak_window() {
    local log=$results/window.log
    MEMORY_LOG=$log bash bench/open_window.sh "$exe" "$1"
    echo $(($(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log") * 1024))
}

declare -A t m
for n in $sizes; do
    base=$data/c$n
    if [[ ! -s $base.sqlite ]]; then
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
    echo "measuring $n recipes..." >&2
    t[$n,cat]=$(median "$n" cat "cat $file")
    t[$n,sqlite]=$(median "$n" sqlite "sqlite3 $base.sqlite 'select * from recipes'")
    t[$n,rg]=$(median "$n" rg "rg -c Борщ $base.txt")
    t[$n,copy]=$(median "$n" copy "cp $file $out && sync $out")
    t[$n,text]=$(median "$n" text "$exe --export-text $file -o /dev/null")
    t[$n,json]=$(median "$n" json "$exe --export-json $file -o /dev/null")
    t[$n,resave]=$(median "$n" resave "$exe --resave $file $out")
    t[$n,window]=$(median "$n" window "bash bench/open_window.sh $exe $file")
    m[$n,file]=$(stat -c %s "$file")
    m[$n,sqlite]=$(peak sqlite3 "$base.sqlite" "select * from recipes")
    m[$n,text]=$(peak "$exe" --export-text "$file" -o /dev/null)
    m[$n,json]=$(peak "$exe" --export-json "$file" -o /dev/null)
    m[$n,resave]=$(peak "$exe" --resave "$file" "$out")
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

print("Times (median of runs) and peak memory:\n")
print("| command | " + " | ".join(f"{label(n)} time | {label(n)} peak" for n in sizes) + " |")
print("|---|" + "---|---|" * len(sizes))
rows = [("cat FILE", "cat", None), ("sqlite3 DB 'select * from recipes'", "sqlite", "sqlite"),
        ("rg -c Борщ TEXT (UTF-8)", "rg", None), ("cp FILE OUT && sync OUT", "copy", None),
        ("tarvel --export-text FILE -o /dev/null", "text", "text"),
        ("tarvel --export-json FILE -o /dev/null", "json", "json"),
        ("tarvel --resave FILE OUT", "resave", "resave"), ("tarvel FILE, until its window shows", "window", "window")]
for title, tk, mk in rows:
    cells = []
    for n in sizes:
        cells.append(f"{t[(n, tk)]:.3f} s")
        cells.append(f"{m[(n, mk)] / 1e6:.0f} MB" if mk else "-")
    print(f"| `{title}` | " + " | ".join(cells) + " |")
print("\nFile sizes: " + ", ".join(f"{label(n)}: {m[(n, 'file')] / 1e6:.0f} MB" for n in sizes) + "\n")

ratios = [("--export-text vs cat", lambda n: t[(n, "text")] / t[(n, "cat")], 5.0),
          ("--export-text (read) vs sqlite3 select *", lambda n: t[(n, "text")] / t[(n, "sqlite")], 0.5),
          ("--resave vs cp && sync", lambda n: t[(n, "resave")] / t[(n, "copy")], 2.0),
          ("--export-json vs --export-text", lambda n: t[(n, "json")] / t[(n, "text")], 1.5),
          ("window open vs --export-text", lambda n: t[(n, "window")] / t[(n, "text")], 1.3),
          ("peak memory in the window vs file size", lambda n: m[(n, "window")] / m[(n, "file")], 2.5)]
growth = {"--export-text vs cat": "text", "--export-text (read) vs sqlite3 select *": "text",
          "--resave vs cp && sync": "resave", "--export-json vs --export-text": "json",
          "window open vs --export-text": "window"}
print("| measure | " + " | ".join(label(n) for n in sizes) + " | goal |" + (" growth | goal |" if len(sizes) > 1 else ""))
print("|---|" + "---|" * len(sizes) + "---|" + ("---|---|" if len(sizes) > 1 else ""))
for title, ratio, goal in ratios:
    cells = []
    for n in sizes:
        r = ratio(n)
        cells.append(f"{r:.2f}x" + ("" if r <= goal else " (over)"))
    line = f"| {title} | " + " | ".join(cells) + f" | <= {goal}x |"
    if len(sizes) > 1:
        a, b = sizes[0], sizes[-1]
        if title in growth:
            g = t[(b, growth[title])] / t[(a, growth[title])]
        else:
            g = m[(b, "window")] / m[(a, "window")]
        line += f" {g:.1f}x | <= {int(b) // int(a) + 1}x |"
    print(line)
PY
