#!/usr/bin/env bash
# Starts the program on FILE on the X display in $DISPLAY, waits until the
# collection's window shows (a visible window titled with the file's name),
# then kills the program at once, so its teardown is not timed. With
# MEMORY_LOG set, the program runs under /usr/bin/time -v writing there.
# Used by bench/compare.sh.
set -euo pipefail
exe=$1
file=$2
name=$(basename "$file")
if [[ -n ${MEMORY_LOG:-} ]]; then
    /usr/bin/time -v -o "$MEMORY_LOG" "$exe" "$file" &
else
    "$exe" "$file" &
fi
started=$!
program=$started
until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do
    if ! kill -0 "$started" 2>/dev/null; then
        echo "open_window.sh: the program ended before its window showed" >&2
        exit 1
    fi
    sleep 0.01
done
if [[ -n ${MEMORY_LOG:-} ]]; then
    program=$(pgrep -P "$started")
fi
kill -KILL "$program"
wait "$started" 2>/dev/null || true
