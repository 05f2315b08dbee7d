#!/usr/bin/env bash
# Installs what is missing, then
#   1. builds everything with g++ in build/ and runs every test, then makes
#      the Debian package and runs the program from it;
#   2. builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer
#      in build-sanitize/ and runs every test again;
#   3. builds the fuzz targets in build-fuzz/ (the collection reader; the text
#      and JSON exports; the Meal-Master reader; the schema.org reader of
#      JSON-LD and web pages; the HTML reader; the recovery journal; the readers
#      of Paprika, MasterCook text and XML, Cooklang and RezKonv files; the
#      ingredient reader and the scaling; the reader of a web server's answer;
#      the reader of the saved shopping list)
#      and shares FUZZ_SECONDS (420) among them, starting from the seed corpus kept in fuzz/seeds/. The HTML reader
#      must stay within 1 GB and 2 s an input whatever the page, the ingredient
#      reader within 1 GB and 2 s for texts of up to 64 KB.
# Any failure stops the run with a non-zero exit.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash tools/deps.sh
jobs=$(nproc)
fuzz_targets=(collection_reader:reader exports:exports mealmaster_reader:mealmaster schema_recipe_reader:schema
              html_reader:html recovery_journal:journal paprika_reader:paprika
              mastercook_text_reader:mastercook-text mastercook_xml_reader:mastercook-xml
              cooklang_reader:cooklang rezkonv_reader:rezkonv ingredient_reader:ingredients
              http_answer:http shopping_list_file:shopping)
# Memory and time per input, where a target is held to less than the others.
declare -A fuzz_limits=([html_reader]="-rss_limit_mb=1024 -timeout=2"
                        [ingredient_reader]="-rss_limit_mb=1024 -timeout=2 -max_len=65536")
fuzz_seconds=$(( ${FUZZ_SECONDS:-420} / ${#fuzz_targets[@]} ))
passed=0

# Runs ctest in a build folder and adds its passed tests to the total.
run_tests() {
    local log
    log=$(mktemp)
    (cd "$1" && ctest --output-on-failure --no-tests=error) 2>&1 | tee "$log"
    local summary total failed
    summary=$(grep -E '[0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    rm -f "$log"
    total=${summary##* }
    failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    passed=$((passed + total - failed))
}

echo "== Build and test (g++)"
# Every option given, so whatever tools/run.sh left in build/ is overridden.
cmake -S . -B build -DCMAKE_CXX_COMPILER=g++ -DTARVEL_TESTS=ON -DTARVEL_BENCH=ON -DTARVEL_SANITIZE=OFF -DTARVEL_FUZZ=OFF
cmake --build build -j"$jobs"
run_tests build

echo "== The Debian package: made by cpack, unpacked into a scratch root, run from there"
bash tests/install/check_package.sh build
passed=$((passed + 1))

echo "== Build and test with AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=clang++-14 -DTARVEL_SANITIZE=ON -DTARVEL_TESTS=ON -DTARVEL_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_tests build-sanitize

echo "== Fuzz the collection reader, the exports, the Meal-Master, schema.org and HTML readers, the recovery journal, the other programs' readers, the ingredient reader, the web server's answer and the shopping list for ${fuzz_seconds}s each (clang, libFuzzer)"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DTARVEL_FUZZ=ON -DTARVEL_TESTS=OFF -DTARVEL_BENCH=OFF
fuzz_names=()
for target in "${fuzz_targets[@]}"; do
    fuzz_names+=("fuzz_${target%%:*}")
done
cmake --build build-fuzz -j"$jobs" --target "${fuzz_names[@]}"
for target in "${fuzz_targets[@]}"; do
    name=${target%%:*}
    corpus=build-fuzz/corpus-${target##*:}
    # A fresh copy of the kept seeds: what a run finds stays out of the repository.
    rm -rf "$corpus"
    mkdir -p "$corpus"
    cp fuzz/seeds/${target##*:}/* "$corpus"/
    # shellcheck disable=SC2086 # the limits are several options
    build-fuzz/fuzz/fuzz_$name -max_total_time="$fuzz_seconds" ${fuzz_limits[$name]:--timeout=20 -rss_limit_mb=4096} \
        -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus"
done

echo "== All done"
echo "tests: $passed passed, 0 failed"
