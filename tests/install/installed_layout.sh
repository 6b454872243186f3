#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed app from there, away from the build
# and source trees: it answers --help and --version without starting, refuses to start without a
# deployment file (one clear line, exit 1), and with one it starts the VPN service installed beside it
# in libexec/braskvpn. Relay hosts of this test: 127.0.62.x (nothing listens; the app only probes them).
#
#   installed_layout.sh <cmake> <build dir> <demo deployment>
set -euo pipefail
cmake=$1 build=$2 demo=$3

work=$(mktemp -d)
prefix="$work/prefix"
app_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill -KILL "$app_pid" 2>/dev/null || true
  # The VPN service of this test's root, by its pid file and its executable.
  local pid
  pid=$(tr -cd '0-9' <"$work/root/run/vpnd.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$prefix/libexec/braskvpn/braskvpn-vpnd" ]; then
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
for f in bin/BraskVPN libexec/braskvpn/braskvpn-vpnd libexec/braskvpn/braskvpn-tunnel \
         share/applications/com.veltrano.BraskVPN.desktop \
         share/icons/hicolor/scalable/apps/com.veltrano.BraskVPN.svg \
         share/metainfo/com.veltrano.BraskVPN.metainfo.xml share/braskvpn/deployment.example.json; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/BraskVPN" ] || fail "bin/BraskVPN is not executable"

# Run from a folder of its own, with nothing of the build tree in the environment.
unset BRASKVPN_BINARY_DIR BRASKVPN_DEPLOYMENT BRASKVPN_VPND BRASKVPN_TUNNEL_EXTENSION
export BRASKVPN_ROOT="$work/root"
mkdir -m 700 "$BRASKVPN_ROOT"
cd "$work"

"$prefix/bin/BraskVPN" --version | grep -qx "BraskVPN [0-9.]* (build [0-9]*)" || fail "--version"
"$prefix/bin/BraskVPN" --help | grep -q -- "--version" || fail "--help"
[ ! -e "$BRASKVPN_ROOT/run" ] || fail "--help or --version started the app"
if env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/BraskVPN" 2>"$work/err"; then
  fail "started without a display"
fi
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "no display" "$work/err" || fail "no-display message: $(cat "$work/err")"

# No deployment anywhere: the installed app never falls back to the source tree's demo file.
status=0
"$prefix/bin/BraskVPN" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "started without a deployment (exit $status)"
grep -q "$prefix/etc/braskvpn/deployment.json" "$work/err" || fail "no-deployment message: $(cat "$work/err")"

# With the administrator's deployment file in the installation's etc/braskvpn.
mkdir -p "$prefix/etc/braskvpn"
sed -e 's/127\.0\.0\.1"/127.0.62.1"/; s/127\.0\.0\.2"/127.0.62.2"/; s/127\.0\.0\.1:9443/127.0.62.3:9443/' \
  "$demo" >"$prefix/etc/braskvpn/deployment.json"
"$prefix/bin/BraskVPN" 2>"$work/app.log" &
app_pid=$!
for _ in $(seq 300); do
  pid=$(tr -cd '0-9' <"$BRASKVPN_ROOT/run/vpnd.pid" 2>/dev/null || true)
  [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$prefix/libexec/braskvpn/braskvpn-vpnd" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the app exited: $(cat "$work/app.log")"
  sleep 0.1
done
[ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe")" = "$prefix/libexec/braskvpn/braskvpn-vpnd" ] ||
  fail "the installed VPN service did not start: $(cat "$work/app.log")"
kill -0 "$app_pid" || fail "the app exited"
echo "installed app runs from $prefix and started $prefix/libexec/braskvpn/braskvpn-vpnd"
