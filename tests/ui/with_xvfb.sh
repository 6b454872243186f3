#!/usr/bin/env bash
# Runs a command on a private Xvfb display with Mesa's software OpenGL, for tests that read back what
# the OpenGL renderer drew. Xvfb picks a free display itself and is stopped however the command ends.
set -u
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "with_xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
display=$(head -n1 "$dir/display")
[ -n "$display" ] || { echo "with_xvfb: no display" >&2; exit 1; }
# Leak checking stays with the offscreen tests: under xcb and Mesa, libdbus keeps its connection buffers
# for the life of the process and the unloaded GL driver leaves allocations that cannot be attributed.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
rc=0
DISPLAY=":$display" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 QSG_RHI_BACKEND=opengl "$@" || rc=$?
exit "$rc"
