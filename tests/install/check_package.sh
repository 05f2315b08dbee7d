#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch
# root and runs the program from there; checks that the package depends on
# the libraries the program links and holds what a desktop expects.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -f "$build"/tarvel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/tarvel_*.deb)
[[ -f ${debs[0]} ]] || fail "cpack made no tarvel_*.deb in $build"
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == tarvel ]] || fail "the package is not named tarvel"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6printsupport6 libgumbo1 libc6 qt6-qpa-plugins; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

dpkg -x "$deb" "$scratch"
for file in usr/bin/tarvel usr/share/man/man1/tarvel.1.gz usr/share/metainfo/com.morvane.Tarvel.metainfo.xml \
            usr/share/applications/com.morvane.Tarvel.desktop usr/share/mime/packages/tarvel-mime.xml \
            usr/share/icons/hicolor/scalable/apps/tarvel.svg; do
    [[ -f $scratch/$file ]] || fail "the package lacks /$file"
done
version=$("$scratch/usr/bin/tarvel" --version)
[[ $version == "tarvel $(dpkg-deb -f "$deb" Version)" ]] || fail "the packaged program says '$version'"
echo "package check passed: $(basename "$deb") runs as '$version'"
