#!/usr/bin/env bash
# Writes the seed corpus of fuzz_collection_reader into the folder given (by
# default fuzz/seeds/reader, the copy kept in the repository): one file for
# each form of the collection format, and every form of a length prefix
# (1 byte; FF and 16 bits; FF FFFF and 32 bits; each also for short texts;
# the wide form FF FEFF with each of these unit counts; cut-off prefixes).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-fuzz/seeds/reader}
mkdir -p "$dir"

seed() { # name, hex bytes (spaces allowed)
    local hex=${2// /} out=""
    for ((i = 0; i < ${#hex}; i += 2)); do out+="\\x${hex:i:2}"; done
    printf '%b' "$out" > "$dir/$1.tvl"
}
repeat() { # hex byte, count
    local out=""
    for ((i = 0; i < $2; i++)); do out+=$1; done
    printf '%s' "$out"
}
# A book named by the given string bytes, with one recipe whose four texts
# are the same string.
book() { printf '%s' "54564C00 01 01000000 $1 00000000 01000000 $1 $1 $1 $1 0100"; }

head='54564C00 01'
seed empty          "$head 00000000"
seed example        "$head 01000000 0141 00000000 01000000 0142 00 00 00 FEFF"
seed version7       "54564C00 07 01000000 0141 00000000 01000000 0142 00 00 00 FEFF"
seed not-a-file     "54564C01 01 01000000 0141"
seed nested         "$head 02000000 0141 02000000 0143 01000000 0144 00000000 01000000 0172 00 00 00 0000 00000000 0145 00000000 00000000 01000000 0161 00 00 00 0200 0142 00000000 00000000"
seed deep           "$head 01000000 $(repeat '00 01000000 ' 40) 00 00000000 00000000 $(repeat '00000000 ' 40)"
seed negative       "$head 01000000 0141 FFFFFFFF 00000080"
seed cut            "$head 01000000 0141 00000000 01000000 0142 00"
seed texts          "$head 01000000 04 C1EEF0F9 00000000 01000000 02 D9E8 09 CAE0EFF3F1F2E00D0A 04 C2E0F0E8F2FC 00 FFFF"

seed prefix-byte-0        "$(book 00)"
seed prefix-byte-254      "$(book "FE $(repeat 41 254)")"
seed prefix-word-255      "$(book "FF FF00 $(repeat 42 255)")"
seed prefix-word-short    "$(book 'FF 0300 414243')"
seed prefix-word-65533    "$head 01000000 FF FDFF $(repeat 43 64) 00000000 00000000"
seed prefix-dword-short   "$(book 'FF FFFF 03000000 414243')"
seed prefix-dword-65534   "$head 01000000 FF FFFF FEFF0000 $(repeat 44 64) 00000000 00000000"
seed wide-byte            "$(book 'FF FEFF 02 2104 3F04')"
seed wide-word            "$(book 'FF FEFF FF 0100 4100')"
seed wide-dword           "$(book 'FF FEFF FF FFFF 01000000 3CD8 72DF')"
seed wide-lone-surrogate  "$(book 'FF FEFF 01 00D8')"
seed wide-marker-in-wide  "$(book 'FF FEFF FF FEFF 00')"
seed cut-prefix-ff        "$head 01000000 FF"
seed cut-prefix-word      "$head 01000000 FF FF"
seed cut-prefix-dword     "$head 01000000 FF FFFF 0100"
seed cut-wide-count       "$head 01000000 FF FEFF FF 01"

# The extension after the last book: the example of doc/collection-format.md,
# cut inside it, with a CRC that does not match, and with chunks unknown.
ext_books="$head 01000000 0141 00000000 01000000 0142 00 00 00 0000"
ext_head='54564C58 0100'
ext_recipe='72637058 2C000000 BCF7F1EA 00000000 01 15000000 01000000 09000000 696D6167652F706E67 00000000 02 09000000 01000000 01000000 78'
ext_picture='70696358 03000000 DB6AEF4B 89504E'
ext_end='58454E44 08000000 CB17CB08 1A00000000000000'
seed extension          "$ext_books $ext_head $ext_recipe $ext_picture $ext_end"
seed extension-cut      "$ext_books $ext_head $ext_recipe 70696358 03000000"
seed extension-bad-crc  "$ext_books $ext_head 72637058 2C000000 00000000 00000000 01 15000000 01000000 09000000 696D6167652F706E67 00000000 02 09000000 01000000 01000000 78 $ext_picture $ext_end"
seed extension-unknown  "$ext_books $ext_head 5A5A5A5A 01000000 00000000 00 7A7A7A7A 01000000 00000000 00 $ext_recipe $ext_picture"
