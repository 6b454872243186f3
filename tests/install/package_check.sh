#!/usr/bin/env bash
# Builds the .deb (cpack) into a temporary folder and checks it.
#   package_check.sh <cpack> <build dir> fonts     every script of the interface has a font among the
#                                                  package's dependencies (asks this machine's fontconfig
#                                                  which installed package draws each language)
#   package_check.sh <cpack> <build dir> lintian   lintian reports no error
set -euo pipefail
cpack=$1 build=$2 mode=$3

# A missing tool fails the check, never skips it: scripts/bootstrap installs them all. cpack's .deb
# generator needs file(1).
tools=(file dpkg-deb)
[ "$mode" = lintian ] && tools+=(lintian) || tools+=(fc-list)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/bootstrap installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(find "$work" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || { echo "FAIL: cpack made no .deb" >&2; exit 1; }

case "$mode" in
lintian)
  # Errors only: the package is built by cpack, not by the Debian tool chain, so some warnings stay.
  lintian --fail-on error --no-tag-display-limit "$deb"
  ;;
fonts)
  status=0
  contents=$(dpkg-deb --contents "$deb")
  grep -q ' \./usr/share/doc/braskvpn/copyright$' <<<"$contents" \
    || { echo "FAIL: /usr/share/doc/braskvpn/copyright is not in the package" >&2; status=1; }
  depends=$(dpkg-deb --field "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g')
  # One language of each script the interface writes in: Latin, Cyrillic, Armenian, Georgian, Chinese,
  # Japanese, Korean, Arabic, Devanagari.
  for lang in en ru hy ka zh-cn ja ko ar hi; do
    files=$(fc-list ":lang=$lang" file | sed 's/: *$//')
    if [ -z "$files" ]; then
      echo "FAIL: no font for $lang on this machine (scripts/bootstrap installs them), cannot tell which package draws it" >&2
      status=1
      continue
    fi
    packages=$(printf '%s\n' "$files" | xargs -d '\n' dpkg -S 2>/dev/null | cut -d: -f1 | tr ', ' '\n\n' | sort -u)
    if ! printf '%s\n' "$packages" | grep -qxF -f <(printf '%s\n' "$depends"); then
      echo "FAIL: no dependency draws $lang (fonts here come from: $(echo $packages))" >&2
      status=1
    fi
  done
  exit $status
  ;;
*)
  echo "usage: package_check.sh <cpack> <build dir> fonts|lintian" >&2
  exit 2
  ;;
esac
