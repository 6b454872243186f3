#!/usr/bin/env bash
# Shows what a screen reader sees of BraskVPN: runs the app on a private Xvfb display with its own
# session bus and accessibility bus, then lists the accessible tree through AT-SPI and follows the
# given steps (see atspi/atspi_tour.py). Without steps it tours every screen.
#
#   tools/atspi-tour.sh [build dir] [step...]     e.g. tools/atspi-tour.sh build list press:Settings list
#
# Needs (Debian): xvfb dbus at-spi2-core gir1.2-atspi-2.0 python3-gi.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ $# -gt 0 ] && [ -d "$1" ]; then build=$1; shift; fi
app="$build/src/app/BraskVPN"
[ -x "$app" ] || { echo "atspi-tour: build first ($app missing)" >&2; exit 1; }
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "atspi-tour: $tool missing (apt-get install xvfb dbus at-spi2-core)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null \
  || { echo "atspi-tour: apt-get install gir1.2-atspi-2.0 python3-gi" >&2; exit 1; }

if [ $# -eq 0 ]; then
  set -- press:SETTINGS list focus:"Privacy Policy" list press:"Language, English" list press:Close settle press:Close settle \
         press:"WATCH MORE" list press:"WATCH ADS" list-when:"Close ad" press:"Close ad" list press:Close
fi

display=$(( 90 + RANDOM % 400 ))
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
root=$(mktemp -d)
xvfb=""
# Two minutes of credit left, so the capsule offers "WATCH MORE" (the earn-time screen's way in).
item="$root/data/Keychain/com%2Eveltrano%2EBraskVPN%2Etime"
mkdir -p -m 700 "$root/data" "$root/data/Keychain" "$item"
printf true >"$item/braskvpn%2Ehas_launched"
printf 120 >"$item/braskvpn%2Eremaining_time"
printf %s "$(date +%s)" >"$item/braskvpn%2Esaved_at"
chmod 600 "$item"/*
cleanup() {
  # The service the app started belongs to this root only.
  local pid
  pid=$(tr -cd '0-9' <"$root/run/vpnd.pid" 2>/dev/null || true)
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
# Every wait below polls against a generous deadline: a loaded machine may take many seconds for each.
deadline=${ATSPI_TOUR_TIMEOUT:-120}
export ATSPI_TOUR_TIMEOUT=$deadline
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
end=$((SECONDS + deadline))
until [ -e "/tmp/.X11-unix/X$display" ]; do
  [ $SECONDS -lt $end ] && kill -0 "$xvfb" 2>/dev/null || { echo "atspi-tour: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done

export DISPLAY=":$display" BRASKVPN_ROOT="$root" BRASKVPN_DEPLOYMENT="$PWD/deploy/demo-deployment.json"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# One session bus for the accessibility bus, the app and the lister; all of it ends with the tour.
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  bus=$!
  # The app looks for the accessibility bus as it starts: start it once the bus answers.
  end=$((SECONDS + ATSPI_TOUR_TIMEOUT))
  until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || { echo "atspi-tour: the accessibility bus did not start" >&2; kill "$bus"; exit 1; }
    sleep 0.1
  done
  "$0" 2>/dev/null &
  app=$!
  status=0
  /usr/bin/python3 tools/atspi/atspi_tour.py "$@" || status=$?
  kill "$app" "$bus" 2>/dev/null
  wait "$app" 2>/dev/null
  exit "$status"' "$app" "$@" 2> >(grep -v "dbus-daemon" >&2)
