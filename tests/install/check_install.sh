#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop expects
# there: the manual page renders without warnings, the software centre's
# metainfo validates without errors or warnings and names an installed
# desktop file, and the file type, icon and licence are in place.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR= cmake --install "$build" --prefix "$prefix" >/dev/null

man_page=$prefix/share/man/man1/tarvel.1.gz
[[ -f $man_page ]] || fail "no manual page at $man_page"
warnings=$(MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "the manual page renders with warnings: $warnings"
rendered=$(MANWIDTH=80 man -l "$man_page" 2>/dev/null)
for option in --export-text --export-json --resave --search --min-rating --help --version; do
    grep -q -- "$option" <<<"$rendered" || fail "the manual page does not mention $option"
done

metainfo=$(echo "$prefix"/share/metainfo/*.metainfo.xml)
[[ -f $metainfo ]] || fail "no metainfo under $prefix/share/metainfo"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "metainfo does not validate: $report"
if grep -E '^(E|W):' <<<"$report"; then
    fail "metainfo validates with errors or warnings"
fi
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[[ -f $prefix/share/applications/$launchable ]] || fail "the launchable $launchable is not installed"
grep -q 'MimeType=application/x-tarvel;' "$prefix/share/applications/$launchable" || fail "desktop file lacks the file type"
grep -q '<mediatype>application/x-tarvel</mediatype>' "$metainfo" || fail "metainfo does not provide the file type"

for file in bin/tarvel share/mime/packages/tarvel-mime.xml share/icons/hicolor/scalable/apps/tarvel.svg \
            share/doc/tarvel/LICENSE; do
    [[ -f $prefix/$file ]] || fail "$file is not installed"
done
echo "install check passed"
