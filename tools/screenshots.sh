#!/usr/bin/env bash
# Renders the home screen off, connecting and connected, the earn-time screen's cards, progress and
# reward, the settings screen and language picker in English and Japanese, and the update gate in the
# phone's window and in the smallest one, to docs/screenshots/*.png.
# Blur and shadow need
# OpenGL, which the offscreen platform lacks, so this runs the app's renderer on a private Xvfb display
# with Mesa's software OpenGL. Usage: tools/screenshots.sh [build dir] [output dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/screenshots}
tool="$build/tools/screenshot/braskvpn-screenshot"
[ -x "$tool" ] || { echo "screenshots: build first ($tool missing)" >&2; exit 1; }
mkdir -p "$out"

# A display number nobody uses; Xvfb is stopped however this script ends.
display=$(( 90 + RANDOM % 400 ))
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# The demo's own root, so rendering never touches the user's settings.
root=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; rm -rf "$root"' EXIT

# Connecting is caught mid-spin, with the pulse ring out; the others once every motion has settled.
for state in off connecting connected earn earn-progress earn-reward; do
  delay=${SCREENSHOT_DELAY_MS:-2500}
  [ "$state" = connecting ] && delay=${SCREENSHOT_DELAY_MS:-1300}
  name="home-$state"
  [[ "$state" = earn* ]] && name="$state"
  credit=900
  [[ "$state" = earn* ]] && credit=120
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 QSG_RHI_BACKEND=opengl \
    BRASKVPN_ROOT="$root" "$tool" --state "$state" --delay "$delay" --credit "$credit" --out "$out/$name.png"
  echo "screenshots: $out/$name.png"
done

# The settings screen and the picker once their entrances have played, in English and in a CJK language.
for language in english japanese; do
  for screen in settings picker; do
    file="$out/$screen-$language.png"
    # The Japanese picker shows the end of its list: the names in CJK, Arabic and Devanagari script.
    scrolled=()
    [ "$screen-$language" = picker-japanese ] && scrolled=(--scrolled)
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 QSG_RHI_BACKEND=opengl \
      BRASKVPN_ROOT="$root" "$tool" --screen "$screen" --language "$language" "${scrolled[@]}" \
      --delay "${SCREENSHOT_DELAY_MS:-2500}" --out "$file"
    echo "screenshots: $file"
  done
done

# The update gate once its entrance has played: in the phone's window, where it fits, and in the smallest
# window, where it has scrolled to its focused button.
for size in 390x844 320x568; do
  file="$out/gate.png"
  [ "$size" = 320x568 ] && file="$out/gate-small.png"
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 QSG_RHI_BACKEND=opengl \
    BRASKVPN_ROOT="$root" "$tool" --screen gate --size "$size" --delay "${SCREENSHOT_DELAY_MS:-2500}" --out "$file"
  echo "screenshots: $file"
done
