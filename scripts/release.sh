#!/usr/bin/env bash
# release.sh [--out DIR] [--work DIR] [deb] [arm64] [armhf] [windows] [web]: builds the release
# files from a clean copy of the sources and writes them into dist/ (or DIR), with their SHA256SUMS:
#   pimbolo_VERSION_amd64.deb            the Debian package
#   pimbolo_VERSION_arm64.deb            the same for 64-bit ARM, cross-built
#   pimbolo_VERSION_armhf.deb            the same for 32-bit ARM, cross-built
#   Pimbolo-VERSION-windows-x64.zip      Pimbolo.exe with a README and the licence, to run from any folder
#   Pimbolo-VERSION-x64.msi              the Windows installer
#   pimbolo-VERSION-web.zip              the site, to unpack into any folder of a static web host
# With names, only those files. The same commit gives the same bytes, wherever and by whomever it is
# built: the dates inside are the last commit's time (SOURCE_DATE_EPOCH, unless it is set already).
# The copy and the build folders are in build/release-work (or --work DIR), logs included.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/dist
work=$root/build/release-work
parts=()
usage() { echo "usage: $0 [--out DIR] [--work DIR] [deb] [arm64] [armhf] [windows] [web]" >&2; exit 2; }
while [ $# -gt 0 ]; do
    case "$1" in
        --out) [ $# -ge 2 ] || usage; out=$(realpath -m "$2"); shift ;;
        --work) [ $# -ge 2 ] || usage; work=$(realpath -m "$2"); shift ;;
        deb | arm64 | armhf | windows | web) [[ " ${parts[*]} " == *" $1 "* ]] || parts+=("$1") ;;
        *) usage ;;
    esac
    shift
done
[ ${#parts[@]} -gt 0 ] || parts=(deb arm64 armhf windows web)
wants() { [[ " ${parts[*]} " == *" $1 "* ]]; }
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
# The builds are independent: they run side by side.
pids=()
wants deb && { build release & pids+=($!); }
wants arm64 && { build arm64 & pids+=($!); }
wants armhf && { build armhf & pids+=($!); }
wants windows && { build mingw --target all --target msi & pids+=($!); }
wants web && { NODE_PATH=/usr/share/nodejs build web & pids+=($!); }
echo "== building: ${parts[*]} (logs in $work)"
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ "$status" -eq 0 ] || exit 1

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$src"/build/*/CMakeCache.txt | sort -u)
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
# Each Debian package from its build: this machine's, and the ARM ones, named by their architecture.
for preset in release arm64 armhf; do
    case $preset in release) wants deb ;; *) wants "$preset" ;; esac || continue
    (cd "$src/build/$preset" && rm -f pimbolo_*.deb && cpack -G DEB) >"$work/cpack-$preset.log" 2>&1 ||
        { tail -n 40 "$work/cpack-$preset.log" >&2; fail "cpack made no package; its log is $work/cpack-$preset.log"; }
    debs=("$src/build/$preset"/pimbolo_"${version}"_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack should make one package in build/$preset: ${debs[*]}"
    cp "${debs[0]}" "$out/"
done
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
