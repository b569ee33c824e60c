#!/usr/bin/env bash
# check-package.sh: checks the game installs as Linux desktops expect: the staged install's desktop
# entry, metainfo and icons, then the .deb installed for real, started, and removed again.
# Usage: check-package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
cd "$(dirname "$0")/.."
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

cmake --install "$build" --prefix "$stage/usr" >/dev/null
desktop-file-validate "$stage"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$stage"/usr/share/metainfo/*.metainfo.xml
echo "ok: desktop entry and metainfo validate"

# Larger icons are the 32x32 icon with each pixel repeated: no smoothing.
for size in 32 64 128 256; do
    png=$(echo "$stage"/usr/share/icons/hicolor/${size}x${size}/apps/*.png)
    convert pictures/pimbolo.ico -scale $((size * 100 / 32))% "PNG32:$stage/expected.png"
    diff=$(compare -metric AE "PNG32:$png" "$stage/expected.png" null: 2>&1 || true)
    [ "$diff" = 0 ] || { echo "FAIL: the ${size}x${size} icon differs in $diff pixels" >&2; exit 1; }
done
echo "ok: icons at 32, 64, 128 and 256 pixels are crisp"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/pimbolo_*.deb)
dpkg-deb -I "$deb"
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "$deb" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove -y -qq pimbolo >/dev/null; rm -rf "$stage"' EXIT
[ -x /usr/bin/pimbolo ] || { echo "FAIL: the package did not install /usr/bin/pimbolo" >&2; exit 1; }

# The installed program opens its window on a virtual screen.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    /usr/bin/pimbolo & game=$!
    timeout 20 xdotool search --sync --onlyvisible --name "Pimbolo" >/dev/null; found=$?
    kill "$game"
    exit $found
' || { echo "FAIL: the installed game showed no window" >&2; exit 1; }
echo "ok: the installed package starts and shows its window"
