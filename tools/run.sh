#!/usr/bin/env bash
# Installs what is missing, builds Tarvel in build/ and starts it. Arguments
# are passed on: collection files to open, or the command-line options.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh
# The same compiler as tools/test.sh, which shares build/.
cmake -S . -B build -DCMAKE_CXX_COMPILER=g++ -DTARVEL_TESTS=OFF -DTARVEL_BENCH=OFF -DTARVEL_SANITIZE=OFF -DTARVEL_FUZZ=OFF
cmake --build build -j"$(nproc)" --target tarvel
exec build/tarvel "$@"
