#!/usr/bin/env bash
# Starts the program on FILE on the X display in $DISPLAY, waits until the
# collection's window shows (a visible window titled with the file's name),
# then kills the program at once, so its teardown is not timed. With
# MEMORY_LOG set, it waits IDLE (1) seconds more once the window shows, so
# the program settles with the tree on screen, and writes the program's peak
# resident size (VmHWM, in kB) there before killing it. Used by
# bench/compare.sh.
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

for _ in 1 2 3; do
    "$exe" "$file" 2>"$log" &
    program=$!
    shown=1
    until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do
        if ! kill -0 "$program" 2>/dev/null; then
            shown=0
            break
        fi
        sleep 0.01
    done
    if ((shown)); then
        if [[ -n ${MEMORY_LOG:-} ]]; then
            sleep "${IDLE:-1}"
            sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$program/status" >"$MEMORY_LOG"
        fi
        kill -KILL "$program"
        wait "$program" 2>/dev/null || true
        exit 0
    fi
    wait "$program" 2>/dev/null || true
    if ! grep -q "no Qt platform plugin could be initialized" "$log"; then
        break
    fi
done
cat "$log" >&2
echo "open_window.sh: the program ended before its window showed" >&2
exit 1
