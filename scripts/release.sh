#!/usr/bin/env bash
# release.sh [--out DIR] [--work DIR] [--chroot TARBALL] [deb] [arm64] [armhf] [windows] [web]:
# builds the release files from a clean copy of the sources and writes them into dist/ (or DIR),
# with their SHA256SUMS:
#   pimbolo_VERSION.dsc, pimbolo_VERSION.tar.xz   the Debian source package (with deb, arm64 or armhf)
#   pimbolo_VERSION_amd64.deb            the Debian package, built from it by sbuild in a clean chroot
#   pimbolo_VERSION_arm64.deb            the same for 64-bit ARM, cross-built by sbuild --host=arm64
#   pimbolo_VERSION_armhf.deb            the same for 32-bit ARM, cross-built by sbuild --host=armhf
#   Pimbolo-VERSION-windows-x64.zip      Pimbolo.exe with a README and the licence, to run from any folder
#   Pimbolo-VERSION-x64.msi              the Windows installer
#   pimbolo-VERSION-web.zip              the site, to unpack into any folder of a static web host
# With names, only those files. The same commit gives the same bytes, wherever and by whomever it is
# built: the dates inside are the last commit's time (SOURCE_DATE_EPOCH, unless it is set already).
# The copy and the build folders are in build/release-work (or --work DIR), logs included. sbuild
# builds in its unshare mode in a Debian 12 chroot made from TARBALL (packaging/chroot.sh build
# makes one), or in one that this script makes first into the work folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/dist
work=$root/build/release-work
chroot=
parts=()
usage() { echo "usage: $0 [--out DIR] [--work DIR] [--chroot TARBALL] [deb] [arm64] [armhf] [windows] [web]" >&2; exit 2; }
while [ $# -gt 0 ]; do
    case "$1" in
        --out) [ $# -ge 2 ] || usage; out=$(realpath -m "$2"); shift ;;
        --work) [ $# -ge 2 ] || usage; work=$(realpath -m "$2"); shift ;;
        --chroot) [ $# -ge 2 ] || usage; chroot=$(realpath "$2"); shift ;;
        deb | arm64 | armhf | windows | web) [[ " ${parts[*]} " == *" $1 "* ]] || parts+=("$1") ;;
        *) usage ;;
    esac
    shift
done
[ ${#parts[@]} -gt 0 ] || parts=(deb arm64 armhf windows web)
wants() { [[ " ${parts[*]} " == *" $1 "* ]]; }
debian_archs=()
wants deb && debian_archs+=("$(dpkg --print-architecture)")
wants arm64 && debian_archs+=(arm64)
wants armhf && debian_archs+=(armhf)
fail() { echo "FAIL: $*" >&2; exit 1; }

bash scripts/install-deps.sh release

# The same umask as Debian's own package builds, for every file the build writes.
umask 022

# The sources as committed: the files git tracks, as they are in this tree. Where there is no git
# (an unpacked source archive), every file but the build's own folders.
if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    : "${SOURCE_DATE_EPOCH:=$(git -C "$root" log -1 --format=%ct)}"
    if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
        echo "note: the tree has uncommitted changes; these files are not those of commit $(git -C "$root" rev-parse --short HEAD)"
    fi
    list_sources() { git -C "$root" ls-files -z; }
else
    [ -n "${SOURCE_DATE_EPOCH:-}" ] || fail "no git here to date the release: set SOURCE_DATE_EPOCH"
    list_sources() { find . -path ./build -prune -o -path ./dist -prune -o -path ./.git -prune -o -type f -print0; }
fi
export SOURCE_DATE_EPOCH
echo "== Pimbolo from $root, dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')"

src=$work/src
rm -rf "$work"
mkdir -p "$src"
# The copy's files are dated now (tar -m): the build's own dates come from SOURCE_DATE_EPOCH.
list_sources | tar -c --null -T - -f - | tar -x -m -C "$src" -f -

cores=$(nproc)
# Builds a preset of the copy; its output goes to a log, shown only if the build fails.
build() {
    local preset=$1
    shift
    CMAKE_BUILD_PARALLEL_LEVEL=$cores /usr/bin/python3 -B "$src/scripts/build.py" "$preset" --source "$src" \
        --log "$work/$preset.log" -DBUILD_TESTING=OFF "$@"
}
# The Debian source package, from its own copy of the sources, and the chroot its binaries are
# built in. dpkg-source packs the files in name order, owned by root and dated at most
# SOURCE_DATE_EPOCH, so the same sources give the same bytes.
if [ ${#debian_archs[@]} -gt 0 ]; then
    bash "$root/scripts/install-deps.sh" chroots
    deb_version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
    debian=$work/debian
    mkdir -p "$debian/pimbolo-$deb_version"
    list_sources | tar -c --null -T - -f - | tar -x -m -C "$debian/pimbolo-$deb_version" -f -
    (cd "$debian" && dpkg-source -b "pimbolo-$deb_version") >"$work/dpkg-source.log" 2>&1 ||
        { cat "$work/dpkg-source.log" >&2; fail "dpkg-source made no source package"; }
    dsc=$debian/pimbolo_$deb_version.dsc
    if [ -z "$chroot" ]; then
        echo "== making the chroot that sbuild builds in (packaging/chroot.sh build; log in $work/chroot.log)"
        chroot=$work/chroot/build.tar
        bash "$root/packaging/chroot.sh" build "$chroot" >"$work/chroot.log" 2>&1 ||
            { tail -n 40 "$work/chroot.log" >&2; fail "mmdebstrap made no chroot; its log is $work/chroot.log"; }
    fi
    # sbuild's own settings: where it unpacks each chroot. The chroot's root, a subordinate id of
    # this user's, must reach that folder: run by a user, it is that user there, and the work folder
    # will do; run by root, it is a user of no rights here, and the work folder does only where every
    # folder above it lets anyone through (a checkout in /root does not). Otherwise a folder of its
    # own in /tmp, removed at the end.
    unpack=$work/sbuild-tmp
    mkdir -p "$unpack"
    others_reach() {
        local folder=$1
        while [ "$folder" != / ]; do
            [[ $(stat -c %A "$folder") == *[xt] ]] || return 1
            folder=$(dirname "$folder")
        done
    }
    if [ "$(id -u)" -eq 0 ] && ! others_reach "$unpack"; then
        unpack=$(mktemp -d /tmp/pimbolo-sbuild.XXXXXXXX)
        chmod 755 "$unpack"
        trap 'rm -rf "$unpack"' EXIT
    fi
    # The folder's name as Perl byte escapes: sbuild's Perl reads its settings as ASCII, and a
    # folder's name may hold Japanese letters, a quote, a $ or an @.
    template=$(printf '%s/chroot.XXXXXXXXXX' "$unpack" | od -An -tx1 -v | tr -d ' \n' | sed 's/../\\x&/g')
    printf '$unshare_tmpdir_template = "%s";\n1;\n' "$template" >"$work/sbuildrc"
fi
# sbuild ARCH: the binaries for ARCH from the source package, in a clean chroot unpacked from the
# tarball; a cross build (--host) for another architecture. Its log is $work/sbuild-ARCH.log.
sbuild_arch() {
    local arch=$1 host=()
    [ "$arch" = "$(dpkg --print-architecture)" ] || host=(--host="$arch")
    mkdir -p "$debian/$arch"
    SBUILD_CONFIG=$work/sbuildrc sbuild --chroot-mode=unshare --chroot="$chroot" \
        --dist="$(dpkg-parsechangelog -l "$src/debian/changelog" -S Distribution)" "${host[@]}" \
        --no-run-lintian --no-run-piuparts --no-run-autopkgtest --no-apt-upgrade --no-apt-distupgrade \
        --nolog --build-dir="$debian/$arch" -j"$cores" "$dsc" >"$work/sbuild-$arch.log" 2>&1 ||
        { tail -n 40 "$work/sbuild-$arch.log" >&2; echo "FAIL: sbuild made no $arch package; its log is $work/sbuild-$arch.log" >&2; return 1; }
}
# The builds are independent: they run side by side.
pids=()
for arch in "${debian_archs[@]}"; do sbuild_arch "$arch" & pids+=($!); done
wants windows && { build mingw --target all --target msi & pids+=($!); }
wants web && { NODE_PATH=/usr/share/nodejs build web & pids+=($!); }
echo "== building: ${parts[*]} (logs in $work)"
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ "$status" -eq 0 ] || exit 1

# The version: the Windows and web builds' and the Debian package's, which must agree.
version=$( (sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$src"/build/*/CMakeCache.txt 2>/dev/null; [ -z "${deb_version:-}" ] || echo "$deb_version") | sort -u)
[ "$(wc -w <<<"$version")" -eq 1 ] || fail "the builds disagree on the version: $version"

# A zip of FOLDER's TOP folder, the same bytes each time: members in byte order, each with the
# release's time (the format keeps local times, so in UTC), ordinary modes and no owner.
make_zip() {
    local folder=$1 top=$2 zip=$3
    (
        cd "$folder"
        chmod -R u=rwX,go=rX "$top"
        find "$top" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
        find "$top" | LC_ALL=C sort | TZ=UTC zip -X -q -9 -@ "$zip"
    )
}

rm -rf "$out"
mkdir -p "$out"
# The source package, then each architecture's package as sbuild made it.
if [ ${#debian_archs[@]} -gt 0 ]; then
    cp "$dsc" "$debian/pimbolo_$version.tar.xz" "$out/"
    for arch in "${debian_archs[@]}"; do
        deb=$debian/$arch/pimbolo_${version}_$arch.deb
        [ -f "$deb" ] || fail "sbuild made no $(basename "$deb"): $(ls "$debian/$arch" | tr '\n' ' ')"
        cp "$deb" "$out/"
    done
fi
if wants windows; then
    stage=$work/windows/Pimbolo-$version
    mkdir -p "$stage"
    cp "$src/build/mingw/win32/Pimbolo.exe" "$src/build/mingw/packaging/windows/README.txt" \
       "$src/build/mingw/packaging/windows/LICENSE.txt" "$stage/"
    make_zip "$work/windows" "Pimbolo-$version" "$out/Pimbolo-$version-windows-x64.zip"
    cp "$src/build/mingw/Pimbolo-$version-x64.msi" "$out/"
fi
if wants web; then
    mkdir -p "$work/web"
    cp -r "$src/build/web/site" "$work/web/pimbolo"
    make_zip "$work/web" pimbolo "$out/pimbolo-$version-web.zip"
fi
sums=$(cd "$out" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort | xargs sha256sum)
echo "$sums" >"$out/SHA256SUMS"

echo "== dist: $(realpath --relative-to="$root" "$out" 2>/dev/null || echo "$out")"
(cd "$out" && find . -maxdepth 1 -type f -printf '%f %s\n' | LC_ALL=C sort | awk '{printf "  %-36s %9d bytes\n", $1, $2}')
