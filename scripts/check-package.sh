#!/usr/bin/env bash
# check-package.sh: checks the game installs as Linux desktops expect, without touching this system:
# the staged install's desktop entry, metainfo and icons, then the .deb's control fields, lintian,
# its dependencies resolved by a simulated apt-get install, and the program unpacked from it started.
# The .deb is DEB where one is given (the release's, as sbuild made it), otherwise one that
# dpkg-buildpackage makes from a copy of the sources, for the build's architecture (cross-built for
# another one), without the build's tests (nocheck), which the stage that calls this runs itself.
# A cross build's package (arm64, armhf) is checked the same way: its architecture is the build's,
# and its program runs through the build's emulator (or the one in $PIMBOLO_EMULATOR).
# With --deb, a package alone is checked, with no build: the desktop files are the package's own,
# its architecture says which emulator runs its program, and FACTS (a build's facts.json) give the
# window's caption.
# Usage: check-package.sh BUILD_DIR [DEB]
#        check-package.sh --deb DEB FACTS
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "${1:-}" = --deb ]; then
    [ $# -eq 3 ] || fail "usage: $0 --deb DEB FACTS"
    build= given_deb=$(realpath "$2") facts=$(realpath "$3")
    arch=$(dpkg-deb -f "$given_deb" Architecture)
    case $arch in
        arm64) : "${PIMBOLO_EMULATOR:=$(command -v qemu-aarch64-static || true)}" ;;
        armhf) : "${PIMBOLO_EMULATOR:=$(command -v qemu-arm-static || true)}" ;;
    esac
else
    build=$(realpath "$1")
    given_deb=$([ $# -lt 2 ] || realpath "$2")
    facts=$build/facts.json
    cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
    : "${PIMBOLO_EMULATOR:=$(cache_value PIMBOLO_CROSS_EMULATOR)}"
    arch=$(cache_value PIMBOLO_DEB_ARCH)
    arch=${arch:-$(dpkg --print-architecture)}
fi
cd "$(dirname "$0")/.."
source scripts/screen.sh
source scripts/emulator.sh

# The files a user's desktop reads: as the build installs them, or as the package holds them.
stage=$work/stage
if [ -n "$build" ]; then
    cmake --install "$build" --prefix "$stage/usr" >/dev/null
else
    dpkg-deb -x "$given_deb" "$stage"
fi
desktop-file-validate "$stage"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$stage"/usr/share/metainfo/*.metainfo.xml >"$work/appstream.log" ||
    { cat "$work/appstream.log" >&2; fail "the metainfo does not validate"; }
echo "ok: desktop entry and metainfo validate"

# Larger icons are the 32x32 icon with each pixel repeated: no smoothing. Read with Pillow, each
# pixel against the icon's pixel it repeats (clear pixels alike whatever their colour).
for size in 32 64 128 256; do
    png=$(echo "$stage"/usr/share/icons/hicolor/${size}x${size}/apps/*.png)
    diff=$(/usr/bin/python3 - pictures/pimbolo.ico "$png" "$size" <<'EOF'
import sys
from PIL import Image
icon_file, png_file, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
with Image.open(icon_file) as stored:
    icon = stored.convert('RGBA')
with Image.open(png_file) as shown:
    png = shown.convert('RGBA')
if png.size != (size, size):
    print('its size %dx%d' % png.size)
    sys.exit()
scale = size // icon.width
same = lambda a, b: a == b or (a[3] == 0 and b[3] == 0)
print(sum(not same(png.getpixel((x, y)), icon.getpixel((x // scale, y // scale)))
          for y in range(size) for x in range(size)))
EOF
    )
    [ "$diff" = 0 ] || fail "the ${size}x${size} icon differs in $diff pixels"
done
echo "ok: icons at 32, 64, 128 and 256 pixels are crisp"

if [ -n "$given_deb" ]; then
    deb=$given_deb
else
    # dpkg-buildpackage writes the package beside the sources' folder: a copy's, in the scratch folder.
    copy=$work/package/pimbolo
    mkdir -p "$copy"
    if git rev-parse --show-toplevel >/dev/null 2>&1; then
        git ls-files -z | tar -c --null -T - -f - | tar -x -C "$copy" -f -
    else
        find . -path ./build -prune -o -path ./dist -prune -o -type f -print0 | tar -c --null -T - -f - | tar -x -C "$copy" -f -
    fi
    host=() profiles=nocheck
    [ "$arch" = "$(dpkg --print-architecture)" ] || { host=(--host-arch "$arch"); profiles=nocheck,cross; }
    (cd "$copy" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -b -us -uc -P"$profiles" "${host[@]}") \
        >"$work/dpkg-buildpackage.log" 2>&1 || { tail -n 60 "$work/dpkg-buildpackage.log" >&2; fail "dpkg-buildpackage made no .deb"; }
    debs=("$work"/package/pimbolo_*_"$arch".deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "dpkg-buildpackage should make one pimbolo_*_$arch.deb, found: ${debs[*]}"
    deb=${debs[0]}
fi
echo "ok: $([ -n "$given_deb" ] && echo "the given package," || echo made) $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] ||
    fail "the package's architecture is $(dpkg-deb -f "$deb" Architecture), not the build's, $arch"
echo "ok: Architecture: $arch"

# Without Qt the program cannot start, and without a Japanese font none of its texts can be read.
depends=$(dpkg-deb -f "$deb" Depends)
for want in 'libqt6widgets6' 'libqt6gui6' 'libqt6core6' 'fonts-ipafont-gothic | fonts-japanese-gothic'; do
    [[ ", $depends," == *", $want"[\ ,]* ]] || fail "Depends lacks '$want': $depends"
done
echo "ok: Depends: $depends"

# lintian can leave a temporary database behind: keep it in the scratch folder.
TMPDIR=$work lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    { grep -v 'running with root privileges' "$work/lintian.log" >&2; fail "lintian finds faults in the .deb"; }
grep -v 'running with root privileges' "$work/lintian.log" || true
echo "ok: lintian reports no error and no warning"

dpkg-deb -x "$deb" "$work/root"
game=$work/root/usr/games/pimbolo
[ -x "$game" ] || fail "the package has no /usr/games/pimbolo"
file -b "$game" | grep -q ', stripped' || fail "the program in the package is not stripped: $(file -b "$game")"
declare -A machines=([amd64]=62 [arm64]=183 [armhf]=40)
[ "$(elf_machine "$game")" = "$([ -n "$build" ] && elf_machine "$build/qt/pimbolo" || echo "${machines[$arch]:-}")" ] ||
    fail "the program in the package is not for the build's machine: $(file -b "$game")"
for doc in usr/share/man/man6/pimbolo.6.gz usr/share/doc/pimbolo/copyright usr/share/doc/pimbolo/changelog.gz; do
    [ -s "$work/root/$doc" ] || fail "the package has no /$doc"
done
echo "ok: a stripped /usr/games/pimbolo, its manual page, copyright and changelog"

# apt works out what installing the package would take, and installs nothing (another architecture's
# package needs that architecture known to dpkg: dpkg --add-architecture).
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get cannot resolve the package's dependencies"; }
echo "ok: apt-get resolves its dependencies; it would install $(grep -c '^Inst ' "$work/apt.log" || true) package(s)"

# The unpacked program, on Qt from this system, opens its window with the game's caption on a
# virtual screen.
runs_here "$game" || exit 1
caption=$(/usr/bin/python3 -B scripts/caption.py "$facts")
start_screen
"${emulator[@]}" "$game" >"$work/game.log" 2>&1 &
pids+=($!)
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Pimbolo' 2>/dev/null | head -n 1) ||
    { cat "$work/game.log" >&2; fail "the packaged game showed no window"; }
title=$(xdotool getwindowname "$wid")
[ "$title" = "$caption" ] || fail "the packaged game's window is called \"$title\", not \"$caption\""
echo "ok: the packaged program starts and shows its window, \"$caption\"${emulator:+ (under ${emulator[*]##*/})}"
