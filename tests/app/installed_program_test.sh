#!/usr/bin/env bash
# The installed program, started as a desktop launcher starts it: from the
# home folder, with no options for its folders. It must make and seed its
# own program folder, store pictures where the script puts them, and write
# nothing else anywhere but the system's temporary folder.
# Usage: installed_program_test.sh BUILD-DIR
set -euo pipefail
build="$1"
top="$(mktemp -d)"
trap 'rm -rf "$top"' EXIT
prefix="$top/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
export HOME="$top/home"
unset XDG_DATA_HOME KORVA_PROGRAM_FOLDER KORVA_CAMERA KORVA_CAMERA_PORT
# Caches of the system's own libraries (fontconfig) are not the program's.
export XDG_CACHE_HOME="$top/cache"
mkdir -p "$HOME" "$top/pictures"
# A copy edited by the user is kept as it is.
mine="$HOME/.local/share/korva-imaging"
script="$top/run.txt"
cat >"$script" <<SCRIPT
expect Form2.Text7 "$mine"
set Form2.VScroll1 2
wait Form2.Text1 "Gyra Found" 10
set Form2.Combo5 Gyra-A
set Form2.Combo2 04
set Form2.Combo3 360
set Form2.Text5 Cup
set Form2.Dir1 "$top/pictures"
click Form2.Command10
expect Form2.Option1 True
set Form2.Check3 1
click Form2.Command4
wait Form2.Text21 Done 60
SCRIPT
touch "$top/marker"
sleep 1
cd "$HOME"
"$prefix/bin/korva-imaging" --simulate --sim-time-scale 20 --offscreen --script "$script"
for f in Seq404.txt Fast404.txt Seq1200.txt Fast1200.txt; do
    cmp -s "$mine/$f" "$prefix/share/korva-imaging/$f" || { echo "$f not seeded in $mine"; exit 1; }
done
[ "$(find "$top/pictures" -name 'Cup000[1-4].jpg' | wc -l)" -eq 4 ] || { echo "pictures missing"; exit 1; }
stray="$(find "$top" -newer "$top/marker" -type f \
    ! -path "$mine/*" ! -path "$top/pictures/*" ! -path "$top/cache/*" | sort)"
[ -z "$stray" ] || { echo "written outside the program and picture folders:"; echo "$stray"; exit 1; }
# A second start keeps the user's own copy of a motion file.
echo "edited" >"$mine/Fast404.txt"
printf 'expect Form2.Text7 "%s"\n' "$mine" >"$top/again.txt"
"$prefix/bin/korva-imaging" --simulate --offscreen --script "$top/again.txt" >/dev/null
[ "$(cat "$mine/Fast404.txt")" = edited ] || { echo "the user's Fast404.txt was overwritten"; exit 1; }
echo "installed program: ok"
