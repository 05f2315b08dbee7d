#!/usr/bin/env bash
# Starts the program on FILE on the X display in $DISPLAY, waits until the
# collection's window shows (a visible window titled with the file's name),
# then kills the program at once, so its teardown is not timed. With
# MEMORY_LOG set, the program runs under /usr/bin/time -v writing there.
# Used by bench/compare.sh.
#
# Now and then, on a busy machine, a program cannot connect to Xvfb at all
# (Qt: "no Qt platform plugin could be initialized"); such a start is made
# again, up to three times, as it says nothing about the program.
set -euo pipefail
exe=$1
file=$2
name=$(basename "$file")
log=$(mktemp)
trap 'rm -f "$log"' EXIT

for attempt in 1 2 3; do
    if [[ -n ${MEMORY_LOG:-} ]]; then
        /usr/bin/time -v -o "$MEMORY_LOG" "$exe" "$file" 2>"$log" &
    else
        "$exe" "$file" 2>"$log" &
    fi
    started=$!
    program=$started
    shown=1
    until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do
        if ! kill -0 "$started" 2>/dev/null; then
            shown=0
            break
        fi
        sleep 0.01
    done
    if ((shown)); then
        if [[ -n ${MEMORY_LOG:-} ]]; then
            program=$(pgrep -P "$started")
        fi
        kill -KILL "$program"
        wait "$started" 2>/dev/null || true
        exit 0
    fi
    wait "$started" 2>/dev/null || true
    if ! grep -q "no Qt platform plugin could be initialized" "$log"; then
        break
    fi
done
cat "$log" >&2
echo "open_window.sh: the program ended before its window showed" >&2
exit 1
