#!/usr/bin/env bash
# The Debian package: built from the build folder, it holds the program, the
# simulator, the motion command files, the desktop entry, its icon and the
# metadata, and depends on Debian's runtime packages; the desktop entry and
# the metadata validate.
# Usage: package_test.sh REPO BUILD-DIR
set -euo pipefail
repo="$1"
build="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
desktop-file-validate "$repo/data/korva-imaging.desktop"
appstreamcli validate --no-net "$repo/data/org.korva.imaging.metainfo.xml" >/dev/null
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb="$(ls "$out"/korva-imaging_*.deb)"
contents="$(dpkg-deb --contents "$deb")"
for f in usr/bin/korva-imaging usr/bin/gyra-sim usr/share/korva-imaging/Seq404.txt \
    usr/share/korva-imaging/Fast1200.txt usr/share/applications/korva-imaging.desktop \
    usr/share/icons/hicolor/scalable/apps/korva-imaging.svg \
    usr/share/metainfo/org.korva.imaging.metainfo.xml; do
    grep -q " \./$f\$" <<<"$contents" || { echo "missing from the package: $f"; exit 1; }
done
depends="$(dpkg-deb --field "$deb" Depends)"
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6serialport6 libgphoto2-6 libturbojpeg0 libjpeg62-turbo libssl3 qt6-qpa-plugins; do
    grep -q "$lib" <<<"$depends" || { echo "the package does not depend on $lib"; exit 1; }
done
# Debian's own package checks, where the machine has them: no errors.
if command -v lintian >/dev/null; then
    lintian --fail-on error --suppress-tags no-manual-page "$deb"
fi
# Unpacked into a folder of its own, as on a clean machine: the program runs
# from there and finds its motion files beside its bin folder.
dpkg-deb -x "$deb" "$out/root"
"$out/root/usr/bin/korva-imaging" --help | grep -q -- --program-folder
echo "package: ok ($(basename "$deb"))"
