#!/usr/bin/env bash
# Writes a small seed corpus for fuzz_collection_reader into the folder given:
# one file for each form of the collection format.
set -euo pipefail
dir=${1:?usage: fuzz_seeds.sh DIR}
mkdir -p "$dir"

seed() { # name, hex bytes (spaces allowed)
    local hex=${2// /} out=""
    for ((i = 0; i < ${#hex}; i += 2)); do out+="\\x${hex:i:2}"; done
    printf '%b' "$out" > "$dir/$1"
}

head='54564C00 01'
seed empty          "$head 00000000"
seed example        "$head 01000000 0141 00000000 01000000 0142 00 00 00 FEFF"
seed version7       "54564C00 07 01000000 0141 00000000 01000000 0142 00 00 00 FEFF"
seed not-a-file     "54564C01 01 01000000 0141"
seed nested         "$head 02000000 0141 02000000 0143 01000000 0144 00000000 01000000 0172 00 00 00 0000 00000000 0145 00000000 00000000 01000000 0161 00 00 00 0200 0142 00000000 00000000"
seed wide           "$head 01000000 FF FEFF 02 2104 3F04 00000000 01000000 FF FEFF 01 FC00 00 00 00 0500"
seed long-prefixes  "$head 01000000 FF 0300 414243 00000000 01000000 FF FFFF 01000000 44 FF FEFF FF 0100 4500 00 00 0000"
seed negative       "$head 01000000 0141 FFFFFFFF 00000080"
seed cut            "$head 01000000 0141 00000000 01000000 0142 00"
seed texts          "$head 01000000 04 C1EEF0F9 00000000 01000000 02 D9E8 09 CAE0EFF3F1F2E00D0A 04 C2E0F0E8F2FC 00 FFFF"
