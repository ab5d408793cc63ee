#!/usr/bin/env bash
# The demo without a display: it must end, with the pictures and a picture of
# the main window where it says, and a second run must not touch the first.
# Usage: headless_demo_test.sh REPO PROGRAM
set -euo pipefail
repo="$1"
program="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
first="$(timeout 300 "$repo/scripts/headless-demo" "$program" "$out")"
echo "$first"
pictures="$(sed -n 's/^Pictures: *\([^ ]*\) .*/\1/p' <<<"$first")"
shot="$(sed -n 's/^Main window: *//p' <<<"$first")"
[ "$(find "$pictures" -name 'Vase*.jpg' | wc -l)" -eq 24 ] || { echo "expected 24 pictures in $pictures"; exit 1; }
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "no PNG at $shot"; exit 1; }
before="$(stat -c %Y "$pictures/Vase0001.jpg")"
sleep 1
second="$(timeout 300 "$repo/scripts/headless-demo" "$program" "$out")"
[ "$(sed -n 's/^Pictures: *\([^ ]*\) .*/\1/p' <<<"$second")" != "$pictures" ] || { echo "second run reused $pictures"; exit 1; }
[ "$(stat -c %Y "$pictures/Vase0001.jpg")" = "$before" ] || { echo "second run touched the first run's pictures"; exit 1; }
echo "headless demo: ok"
