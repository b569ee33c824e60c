#!/usr/bin/env bash
# test-release.sh: the release stage of the tests. It builds the release files twice with
# scripts/release.sh, the second time from another folder, as another user, a day later, in another
# time zone, locale and umask, in folders that list their files in another order, and compares them
# byte for byte (diffoscope says what differs). Then it uses each file as a player or a site owner
# would: the packages' checks (the ARM programs under the emulator), the Windows zip and installer
# under Wine (with an upgrade to a version built one higher), the site from a plain static server in
# Chromium. The Debian packages are built by sbuild in clean chroots, made once for the run by
# mmdebstrap, and checked with Debian's own tools: lintian --pedantic, autopkgtest, piuparts (an
# install, a purge and an upgrade to the version one higher) and reprotest. Ends with
# "N passed, N failed". Builds and logs stay in build/release-check; the chroots, Wine's prefix, the
# browser's profile and the unpacked files go in a scratch folder, removed at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh release || { echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
ok() { echo "ok: $*"; passed=$((passed + 1)); }
bad() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
# check WHAT COMMAND...: one test, passed when the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then ok "$what"; return 0; fi
    bad "$what"
    return 1
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

source scripts/screen.sh  # $work, the scratch folder, and start_screen
export TMPDIR=$work/tmp WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"  # no menu entries for the installed game
export npm_config_cache=${npm_config_cache:-$work/npm}
# Wine, the browser and the desktop tools keep their settings and caches here, not in the user's home.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_STATE_HOME=$work/home/.local/state
mkdir -p "$TMPDIR" "$HOME"
upstream_dir="/tmp/.wine-$(id -u)"
upstream_dir_was_there=$([ -d "$upstream_dir" ] && echo yes || echo no)
before_cleanup() {
    [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
        rm -rf "${upstream_dir:?}/$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))"
    fi
    if [ "$upstream_dir_was_there" = no ]; then rmdir "$upstream_dir" 2>/dev/null || true; fi
}

check=$root/build/release-check
rm -rf "$check"
mkdir -p "$check"
sources() { git ls-files -z | tar -c --null -T - -f -; }
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}

echo "== the clean chroots, made once for the run: sbuild's, with the build dependencies, and a bare one"
chroots=$work/chroots
(bash packaging/chroot.sh build "$chroots/build.tar" >"$check/chroot-build.log" 2>&1) &
chroot_build=$!
(bash packaging/chroot.sh base "$chroots/base.tar.gz" >"$check/chroot-base.log" 2>&1) &
chroot_base=$!

echo "== three release builds: this tree; a copy built differently; a copy one version higher"
# The second build's Windows and web files first (below), while the chroot is made.

# The second: a copy in a folder with a space and Japanese letters in its name, a day later, in
# UTC+14, in Japanese, with umask 077 and, run as root, as the unprivileged user nobody. Its Debian
# packages are built apart (below), as this user, in the same time zone, locale and umask: sbuild's
# unshare mode needs the subordinate ids that nobody has none of, and builds in a chroot of its own
# as a user of its own whoever runs it (reprotest varies the user and the time).
b=$check/b
copy="$b/リリース の 写し"
mkdir -p "$copy" "$b/home" "$b/tmp" "$b/locale"
sources | tar -x -C "$copy" -f -
locale=C.UTF-8
if localedef -i ja_JP -f UTF-8 "$b/locale/ja_JP.UTF-8" >/dev/null 2>&1; then locale=ja_JP.UTF-8; fi
as_other=()
user="$(id -un)"
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
    chown -R nobody:"$(id -gn nobody)" "$b"
    as_other=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    user=nobody
    "${as_other[@]}" test -w "$b/home" || { as_other=(); user="$(id -un)"; chown -R "$(id -u):$(id -g)" "$b"; }
fi
# Its copy of the sources, build trees and zips' folders on a tmpfs of its own, in a mount namespace
# of its own: a tmpfs lists a folder's files newest first, where this folder's file system lists
# them in another order (ext4 by a hash of their names), so a release file that took the order in
# which a folder lists its files comes out different. Where no mount namespace can be had (a
# container without the right), it says so and builds on this file system.
mkdir -p "$b/fs"
own_fs=(unshare --mount --propagation private)
[ "$(id -u)" -eq 0 ] || own_fs=(unshare --user --map-root-user --mount --propagation private)
on_tmpfs=(sh -c 'mount -t tmpfs -o mode=0777 pimbolo-release "$1" && shift && exec "$@"' _ "$b/fs")
if "${own_fs[@]}" "${on_tmpfs[@]}" true 2>/dev/null; then
    on_tmpfs=("${own_fs[@]}" "${on_tmpfs[@]}")
    b_folders="on a tmpfs"
else
    on_tmpfs=()
    b_folders="on this file system"
    echo "note: no mount namespace for a tmpfs here: the second build's folders list their files as the first's do"
fi
# libfaketime leaves the monotonic clocks alone: make and the compilers run at their usual speed.
("${on_tmpfs[@]}" "${as_other[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$b/home" TMPDIR="$b/tmp" \
    LOCPATH="$b/locale" LC_ALL=$locale TZ=Pacific/Kiritimati SOURCE_DATE_EPOCH="$epoch" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 \
    bash -c 'umask 077; cd "$1" && exec faketime -f +1d bash scripts/release.sh windows web --out "$2/dist-other" --work "$2/fs/work"' \
    _ "$copy" "$b" >"$check/b.log" 2>&1) &
build_b=$!

# The third: a copy whose version is one higher, for the installer's upgrade. Its configure must
# first refuse a version that the changelog has no entry for.
next=$check/next/src
mkdir -p "$next"
sources | tar -x -C "$next" -f -
version=$(sed -nE '/^project\(Pimbolo/,/\)/ s/^ *VERSION ([0-9]+\.[0-9]+\.[0-9]+)$/\1/p' CMakeLists.txt)
next_version=${version%.*}.$((${version##*.} + 1))
sed -i -E "/^project\(Pimbolo/,/\)/ s/^( *VERSION ).*/\1$next_version/" "$next/CMakeLists.txt"
sed -i "s/ name=\"Pimbolo\" version=\"$version.0\"/ name=\"Pimbolo\" version=\"$next_version.0\"/" "$next/win32/pimbolo.manifest"
(cmake -S "$next" -B "$next/build/probe" -DPIMBOLO_QT=OFF -DBUILD_TESTING=OFF >"$check/next-probe.log" 2>&1)
probe=$?
{
    printf 'pimbolo (%s) unstable; urgency=medium\n\n  * A version to test upgrades with.\n\n' "$next_version"
    printf ' -- %s  %s\n\n' "The Pimbolo developers <pimbolo@users.noreply.invalid>" "$(date -u -R -d "@$epoch")"
    cat "$next/debian/changelog"
} >"$next/debian/changelog.new"
mv "$next/debian/changelog.new" "$next/debian/changelog"

# The builds that need sbuild's chroot, once it is there, all dated as the second: this tree's (all
# of its files), the second copy's packages, and the higher version's installer and amd64 package
# (the upgrades' new version).
wait "$chroot_build" || { tail -n 30 "$check/chroot-build.log" >&2; bad "mmdebstrap made no build chroot; see $check/chroot-build.log"; finish; }
ok "mmdebstrap made sbuild's chroot, $(du -m "$chroots/build.tar" | cut -f 1) MB"
(TZ=UTC LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH=$epoch bash scripts/release.sh --chroot "$chroots/build.tar" \
    --out "$check/a/dist" --work "$check/a/work" >"$check/a.log" 2>&1) &
build_a=$!
# Its Debian builds' own folders lie outside its folder, which goes back to this user while they run.
b_debian=$check/b-debian
mkdir -p "$b_debian"  # with this script's umask: sbuild's chroots, unpacked inside, must be reached
(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$b_debian/home" TMPDIR="$b_debian/tmp" LOCPATH="$b/locale" LC_ALL=$locale \
    TZ=Pacific/Kiritimati SOURCE_DATE_EPOCH="$epoch" \
    bash -c 'umask 077; mkdir -p "$HOME" "$TMPDIR"; cd "$1" && exec bash scripts/release.sh deb arm64 armhf --chroot "$2" --out "$3/dist" --work "$3/work"' \
    _ "$copy" "$chroots/build.tar" "$b_debian" >"$check/b-debian.log" 2>&1) &
build_b_debian=$!
(SOURCE_DATE_EPOCH=$epoch bash "$next/scripts/release.sh" windows deb --chroot "$chroots/build.tar" --out "$check/next/dist" \
    --work "$check/next/work" >"$check/next.log" 2>&1) &
build_next=$!

if [ "$probe" -ne 0 ] && grep -q 'debian/changelog starts with' "$check/next-probe.log"; then
    ok "configure refuses version $next_version while the changelog starts with $version"
else
    bad "configure took version $next_version with no changelog entry for it; see $check/next-probe.log"
fi
built() {
    wait "$1" && return 0
    tail -n 30 "$2" >&2
    return 1
}
check "release.sh in this tree ($check/a.log)" built "$build_a" "$check/a.log" || finish
b_built=0
built "$build_b" "$check/b.log" || b_built=$?
[ ${#as_other[@]} -eq 0 ] || chown -R "$(id -u):$(id -g)" "$b"  # this user's again, to look at or remove
check "release.sh windows web as $user, a day later, in UTC+14, $locale and umask 077, $b_folders ($check/b.log)" test "$b_built" -eq 0 || finish
check "release.sh deb arm64 armhf of that copy, in UTC+14, $locale and umask 077 ($check/b-debian.log)" \
    built "$build_b_debian" "$check/b-debian.log" || finish
check "release.sh of version $next_version, its installer and amd64 package ($check/next.log)" built "$build_next" "$check/next.log" || finish
# The second build's files together, with their sums as release.sh writes them.
mkdir -p "$b/dist"
for file in "$b"/dist-other/* "$b_debian"/dist/*; do
    [ "${file##*/}" = SHA256SUMS ] || cp "$file" "$b/dist/"
done
(cd "$b/dist" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort | xargs sha256sum >"$b/SHA256SUMS" &&
    mv "$b/SHA256SUMS" .)
dist=$check/a/dist
echo "   dist/: $(cd "$dist" && stat -c '%n %s' * | tr '\n' ' ')"

echo "== the two builds, byte for byte"
same=yes
if [ "$(ls "$dist")" != "$(ls "$b/dist")" ]; then
    bad "the two builds made different files: $(ls "$dist" | tr '\n' ' ') and $(ls "$b/dist" | tr '\n' ' ')"
    same=no
fi
for file in "$dist"/*; do
    name=$(basename "$file")
    if cmp -s "$file" "$b/dist/$name"; then continue; fi
    same=no
    bad "$name differs between the two builds; diffoscope says (all of it in $check/$name.diff):"
    diffoscope --no-progress --text "$check/$name.diff" "$file" "$b/dist/$name" >/dev/null 2>&1
    head -n 40 "$check/$name.diff" >&2
done
[ "$same" = no ] || ok "the two builds gave the same $(ls "$dist" | wc -l) files"
check "sha256sum -c SHA256SUMS" bash -c 'cd "$1" && sha256sum --quiet -c SHA256SUMS' _ "$dist"
files="Pimbolo-$version-windows-x64.zip Pimbolo-$version-x64.msi pimbolo-$version-web.zip pimbolo_$version.dsc"
files+=" pimbolo_$version.tar.xz pimbolo_${version}_amd64.deb pimbolo_${version}_arm64.deb pimbolo_${version}_armhf.deb"
check "dist/ holds the eight files of version $version and SHA256SUMS" \
    test "$(cd "$dist" && LC_ALL=C ls | tr '\n' ' ')" = "$(tr ' ' '\n' <<<"$files SHA256SUMS" | LC_ALL=C sort | tr '\n' ' ')"
check "SHA256SUMS lists the eight files" test "$(awk '{print $2}' "$dist/SHA256SUMS" | tr '\n' ' ')" = "$files "
# A zip's members in byte order of their names, as release.sh writes them: an order that a folder's
# listing gave would make the same files give other bytes elsewhere.
members_sorted() { diff <(unzip -Z1 "$1") <(unzip -Z1 "$1" | LC_ALL=C sort) >/dev/null; }
for zip in "$dist"/*.zip; do
    check "$(basename "$zip")'s members are in byte order" members_sorted "$zip"
done

echo "== the licence"
norm() { tr -d '\r' | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
mit_text() { sed -n '/^Permission is hereby granted/,$p' "$1" | norm; }
debian_mit_text() { sed -n '/^License: MIT$/,$p' "$1" | sed '1d; /^License:/d; s/^ //; s/^\.$//' | sed -n '/^Permission/,$p' | norm; }
check "LICENSE carries the MIT text of debian/copyright" \
    test "$(mit_text LICENSE)" = "$(debian_mit_text debian/copyright)"

# Each Debian package, this machine's and the ARM ones, as sbuild made it: the package's checks
# (the ARM programs under the emulator), with the window's caption from the first build's facts.
facts=$check/a/work/src/build/mingw/facts.json
for arch in amd64 arm64 armhf; do
    echo "== the $arch package: the package's checks, on the released file"
    deb=$dist/pimbolo_${version}_$arch.deb
    log=$check/check-package-$arch.log
    if bash scripts/check-package.sh --deb "$deb" "$facts" >"$log" 2>&1; then
        sed 's/^/   /' "$log" | grep '   ok:'
        ok "the $arch package's checks pass"
    else
        tail -n 30 "$log" >&2
        bad "the $arch package's checks fail; see $log"
    fi
    check "the package's version is $version and its architecture $arch" \
        test "$(dpkg-deb -f "$deb" Version Architecture | tr '\n' ' ')" = "Version: $version Architecture: $arch "
    dpkg-deb -x "$deb" "$work/deb-$arch"
    check "the package's changelog starts with $version" \
        bash -c 'zcat "$1" | head -n 1 | grep -q "^pimbolo ($2) "' _ "$work/deb-$arch/usr/share/doc/pimbolo/changelog.gz" "$version"
done

# Debian's own tools, each in the background while the Windows files and the site are tried below;
# their verdicts are read at the end. Each tool's output goes to a log in build/release-check, and its
# last lines are shown.
echo "== Debian's own checks of the source package and the binaries: lintian, autopkgtest, piuparts, reprotest"
changes=("$check"/a/work/debian/*/pimbolo_"${version}"_*.changes)
# lintian: no error or warning, and no info or pedantic tag left but those that debian/'s overrides
# keep, each with its reason.
# lintian mistakes the letters of a path that are not ASCII (a checkout's folder may have Japanese in
# its name) when it looks for the files a .dsc or .changes lists: it checks copies in the scratch
# folder, each .changes beside the files it lists.
lintian_ok() {
    local here=$work/lintian listed=() folder
    rm -rf "$here"
    mkdir -p "$here/dist"
    cp "$dist"/* "$here/dist/"
    for file in "${changes[@]}"; do
        folder=$here/$(basename "$(dirname "$file")")
        mkdir -p "$folder"
        cp "$(dirname "$file")"/* "$folder/"
        listed+=("$folder/$(basename "$file")")
    done
    TMPDIR=$work lintian --pedantic --display-info --fail-on error,warning,info,pedantic --tag-display-limit 0 \
        "$here/dist/pimbolo_$version.dsc" "${listed[@]}" "$here/dist"/pimbolo_*.deb >"$check/lintian.log" 2>&1
    local status=$?
    rm -rf "$here"
    grep -v 'running with root privileges' "$check/lintian.log" | sed 's/^/   lintian: /'
    return "$status"
}
check "lintian --pedantic on the .dsc, the three .changes and the three .deb files: no tag" lintian_ok
wait "$chroot_base" || { tail -n 30 "$check/chroot-base.log" >&2; bad "mmdebstrap made no bare chroot; see $check/chroot-base.log"; }
# autopkgtest: the package's own tests (debian/tests) on the released amd64 package, in a clean
# testbed unpacked from the bare chroot (its package lists fetched first: the chroot keeps none),
# with the tests' dependencies installed there by apt.
(autopkgtest --apt-upgrade --output-dir "$check/autopkgtest" "$dist/pimbolo_${version}_amd64.deb" "$dist/pimbolo_$version.dsc" \
    -- unshare --release bookworm --tarball "$chroots/base.tar.gz" >"$check/autopkgtest.log" 2>&1) &
autopkgtest_pid=$!
pids+=("$autopkgtest_pid")  # ended with the scratch folder, should the run stop early
# piuparts, in a bare chroot of its own each time: this version installed and purged, and the
# version one higher installed and purged and installed over this one, from a repository of this
# release's package. It needs root, as chroot does.
piuparts_pids=()
if [ "$(id -u)" -eq 0 ]; then
    old=$work/previous-release
    mkdir -p "$old" "$work/piuparts"
    cp "$dist/pimbolo_${version}_amd64.deb" "$old/"
    (cd "$old" && dpkg-scanpackages . /dev/null >Packages 2>/dev/null)
    # Its chroots' apt reads Debian 12 from this machine's mirror, and the upgrade's run also the
    # previous release's repository: piuparts writes both into their sources.list.
    mirror=$(apt-get indextargets --format '$(ORIGIN)|$(RELEASE)|$(REPO_URI)' 'Identifier: Packages' |
        awk -F '|' '$1 == "Debian" && $2 == "bookworm" {print $3; exit}')
    piuparts=(piuparts --tmpdir "$work/piuparts" --basetgz "$chroots/base.tar.gz" --distribution bookworm
              --mirror "$mirror main")
    ("${piuparts[@]}" "$dist/pimbolo_${version}_amd64.deb" >"$check/piuparts.log" 2>&1) &
    piuparts_pids+=($!)
    pids+=($!)
    ("${piuparts[@]}" --bindmount "$old" --extra-repo "deb [trusted=yes] file://$old ./" \
        "$check/next/dist/pimbolo_${next_version}_amd64.deb" >"$check/piuparts-upgrade.log" 2>&1) &
    piuparts_pids+=($!)
    pids+=($!)
else
    echo "note: piuparts needs root (it installs into a chroot with chroot(2)): not run"
fi
# reprotest: the source package built twice on this machine, the second time with every variation
# that reprotest can make here (build path, time, time zone, locale, umask, file order, number of
# CPUs, domain and host name, kernel, ASLR, home, environment, exec path), and the packages compared.
# Not the user: reprotest 0.7.23 switches users through `sudo -h localhost`, which Debian 12's sudo
# refuses. The tests run in every other build; here they would only cost time (nocheck).
reprotest_cpus=$(($(nproc) / 2))
[ "$reprotest_cpus" -ge 1 ] || reprotest_cpus=1
(cd "$work" && DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck reprotest --min-cpus="$reprotest_cpus" \
    --store-dir="$check/reprotest" --vary=+all,-user_group "$dist/pimbolo_$version.dsc" -- null \
    >"$check/reprotest.log" 2>&1) &
reprotest_pid=$!
pids+=("$reprotest_pid")
# Reads the verdict of a tool run in the background, showing its log's last lines.
tool_passed() {
    local pid=$1 log=$2 lines=$3 status=0
    wait "$pid" || status=$?
    grep -v 'running with root privileges' "$log" | tail -n "$lines" | sed 's/^/   /'
    return "$status"
}
debian_verdicts() {
    check "autopkgtest: smoke and core-tests pass in a clean testbed ($check/autopkgtest.log)" \
        tool_passed "$autopkgtest_pid" "$check/autopkgtest.log" 6
    if [ ${#piuparts_pids[@]} -gt 0 ]; then
        check "piuparts: version $version installs and purges, leaving nothing behind ($check/piuparts.log)" \
            tool_passed "${piuparts_pids[0]}" "$check/piuparts.log" 3
        # piuparts passes a run whose upgrade it could not try (its old version unknown to apt): the
        # upgrade's own verdict must be there.
        upgraded() { tool_passed "$@" && grep -q 'PASS: Installation, upgrade and purging tests' "$2"; }
        check "piuparts: version $next_version installs, purges and upgrades from $version ($check/piuparts-upgrade.log)" \
            upgraded "${piuparts_pids[1]}" "$check/piuparts-upgrade.log" 4
    fi
    check "reprotest: the same packages with every variation ($check/reprotest.log)" \
        tool_passed "$reprotest_pid" "$check/reprotest.log" 4
}

echo "== the Windows zip, unpacked into a folder with a space and Japanese letters in its name"
start_screen 1024x768
bash scripts/wine-prefix.sh >"$check/wine-prefix.log" 2>&1 || { cat "$check/wine-prefix.log" >&2; bad "no Wine prefix"; finish; }
# The window's title, as the first release build's facts give it ($facts, above).
caption=$(/usr/bin/python3 -B scripts/caption.py "$facts")
# Wine names Unix files in the locale's charset, so the folder's Japanese letters reach it only
# through a UTF-8 locale, whatever the caller's (on Windows itself names are UTF-16 in any locale).
export LC_ALL=C.UTF-8
folder="$WINEPREFIX/drive_c/users/Public/ピンボロ の 遊び場"
mkdir -p "$folder"
unzip -q "$dist/Pimbolo-$version-windows-x64.zip" -d "$folder"
game_dir="$folder/Pimbolo-$version"
check "the zip holds Pimbolo.exe, README.txt and LICENSE.txt in one folder" \
    test "$(cd "$folder" && find . -type f | LC_ALL=C sort | tr '\n' ' ')" = \
    "./Pimbolo-$version/LICENSE.txt ./Pimbolo-$version/Pimbolo.exe ./Pimbolo-$version/README.txt "
check "the zip's LICENSE.txt is LICENSE" test "$(tr -d '\r' <"$game_dir/LICENSE.txt")" = "$(cat LICENSE)"
check "the zip's README.txt names version $version" grep -q "Pimbolo $version for Windows" "$game_dir/README.txt"
# What Windows shows under Properties, Details.
resources=$(x86_64-w64-mingw32-windres -i "$game_dir/Pimbolo.exe" -O rc 2>/dev/null)
details_ok() {
    local v=$1
    grep -q "FILEVERSION ${v//./, }, 0" <<<"$resources" &&
        grep -q "PRODUCTVERSION ${v//./, }, 0" <<<"$resources" &&
        grep -q "VALUE \"ProductName\", \"Pimbolo\"" <<<"$resources" &&
        grep -q "VALUE \"ProductVersion\", \"$v\"" <<<"$resources" &&
        grep -q "VALUE \"FileVersion\", \"$v\"" <<<"$resources" &&
        grep -q "VALUE \"LegalCopyright\", \"Copyright (c) [0-9]* The Pimbolo developers\"" <<<"$resources"
}
check "Pimbolo.exe's details: product name, version $version and copyright" details_ok "$version"
# Zero where the linker would stamp the time of the link, whatever SOURCE_DATE_EPOCH says.
check "Pimbolo.exe carries no link time" \
    bash -c 'TZ=UTC x86_64-w64-mingw32-objdump -p "$1" | grep -qE "^Time/Date[[:space:]]+Thu Jan  1 00:00:00 1970$"' _ "$game_dir/Pimbolo.exe"

# Waits for the game's window and checks its title; ends every program of the prefix after.
window_shows() {
    local wid title
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^Pimbolo" 2>/dev/null | head -n 1)
    title=$([ -n "$wid" ] && xdotool getwindowname "$wid")
    wineserver -k 2>/dev/null
    wineserver -w
    [ -n "$wid" ] || { echo "   no window appeared" >&2; return 1; }
    [ "$title" = "$caption" ] || { echo "   the window's title is \"$title\", not \"$caption\"" >&2; return 1; }
}
(cd "$game_dir" && wine Pimbolo.exe >"$check/zip-game.log" 2>&1 &)
check "Pimbolo.exe started from that folder shows its window, \"$caption\"" window_shows

echo "== the Windows installer under Wine"
msi=$dist/Pimbolo-$version-x64.msi
next_msi=$check/next/dist/Pimbolo-$next_version-x64.msi
msi_property() { msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name {print $2}'; }
check "the installer's ProductVersion is $version" test "$(msi_property "$msi" ProductVersion)" = "$version"
check "both versions' installers share the UpgradeCode and have their own ProductCode" \
    test "$(msi_property "$msi" UpgradeCode)" = "$(msi_property "$next_msi" UpgradeCode)" -a \
    "$(msi_property "$msi" ProductCode)" != "$(msi_property "$next_msi" ProductCode)"
package_code() { msiinfo suminfo "$1" | sed -n 's/^Revision number (UUID): //p'; }
check "both versions' installers have their own package code" test "$(package_code "$msi")" != "$(package_code "$next_msi")"

program_files="$WINEPREFIX/drive_c/Program Files/Pimbolo"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The uninstall entries named Pimbolo, one line each: the key, then DisplayVersion, Publisher and DisplayIcon.
entries() {
    wine reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk '
        /^HKEY/ {if (name == "Pimbolo") print key, version, publisher, icon; key = $0; name = version = publisher = icon = ""}
        $1 == "DisplayName" {sub(/^ *DisplayName +REG_SZ +/, ""); name = $0}
        $1 == "DisplayVersion" {version = $3}
        $1 == "Publisher" {sub(/^ *Publisher +REG_SZ +/, ""); publisher = $0}
        $1 == "DisplayIcon" {sub(/^ *DisplayIcon +REG_SZ +/, ""); icon = $0}
        END {if (name == "Pimbolo") print key, version, publisher, icon}'
}
shortcuts() { find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/*' -iname '*pimbolo*.lnk'; }
# Whatever of the game is in the prefix: its files and folders, and the registry's lines that
# name it (a key's line without the time it was written).
traces() {
    wineserver -w
    find "$WINEPREFIX/drive_c" -iname '*pimbolo*' -not -path "$folder*"
    grep -ih 'pimbolo' "$WINEPREFIX"/*.reg | sed -E 's/^(\[.*\]) [0-9]+$/\1/'
}
# What is in the prefix now and was not before the game was installed.
left_over() { comm -13 <(echo "$before_install" | LC_ALL=C sort) <(traces | LC_ALL=C sort); }
msiexec() { wine msiexec "$@" >>"$check/msiexec.log" 2>&1; }

before_install=$(traces)
check "msiexec /i $(basename "$msi") /qn installs" msiexec /i "$(winepath -w "$msi")" /qn
check "Pimbolo.exe is in Program Files, the file of the zip" cmp -s "$program_files/Pimbolo.exe" "$game_dir/Pimbolo.exe"
check "LICENSE.txt and README.txt are beside it" \
    bash -c 'cmp -s "$1/LICENSE.txt" "$2/LICENSE.txt" && cmp -s "$1/README.txt" "$2/README.txt"' _ "$program_files" "$game_dir"
# Windows makes the shortcut in the Start menu of all users; Wine in the installing user's.
lnk=$(shortcuts)
shortcut_ok() {
    [ "$(wc -l <<<"$lnk")" -eq 1 ] && [ -f "$lnk" ] || return 1
    local text
    text=$(strings -a "$lnk"; strings -a -el "$lnk")
    grep -qF 'C:\Program Files\Pimbolo\Pimbolo.exe' <<<"$text" && grep -qi 'pimbolo\.ico$' <<<"$text"
}
check "one shortcut in the Start menu, to Pimbolo.exe with the game's icon" shortcut_ok
entry=$(entries)
code=$(msi_property "$msi" ProductCode)
check "one uninstall entry: Pimbolo $version by The Pimbolo developers, with the program's icon" \
    test "$entry" = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$code $version The Pimbolo developers C:\\Program Files\\Pimbolo\\Pimbolo.exe,0"
[ -n "$lnk" ] && (wine start /unix "$lnk" >"$check/msi-game.log" 2>&1 &)
check "the installed game starts from its shortcut" window_shows
check "msiexec /x /qn uninstalls" msiexec /x "$(winepath -w "$msi")" /qn
left=$(left_over)
check "nothing of the game is left in the prefix" test -z "$left"
[ -z "$left" ] || echo "$left" | sed 's/^/   left: /' >&2

echo "== version $next_version installed over $version"
msiexec /i "$(winepath -w "$msi")" /qn
check "msiexec /i $(basename "$next_msi") /qn installs over version $version" msiexec /i "$(winepath -w "$next_msi")" /qn
entry=$(entries)
check "one uninstall entry, of version $next_version" \
    bash -c '[ "$(wc -l <<<"$1")" -eq 1 ] && [ "$(cut -d " " -f 2 <<<"$1")" = "$2" ]' _ "$entry" "$next_version"
check "Program Files holds the program of version $next_version" \
    cmp -s "$program_files/Pimbolo.exe" "$check/next/work/src/build/mingw/win32/Pimbolo.exe"
check "one shortcut in the Start menu" test "$(shortcuts | wc -l)" -eq 1
if msiexec /i "$(winepath -w "$msi")" /qn; then
    bad "version $version installed over version $next_version"
else
    check "version $version is refused over version $next_version, which stays" \
        bash -c '[ "$1" = "$2" ] && cmp -s "$3" "$4"' _ "$(entries | cut -d ' ' -f 2)" "$next_version" \
        "$program_files/Pimbolo.exe" "$check/next/work/src/build/mingw/win32/Pimbolo.exe"
fi
check "msiexec /x /qn uninstalls version $next_version" msiexec /x "$(winepath -w "$next_msi")" /qn
left=$(left_over)
check "nothing of the game is left in the prefix" test -z "$left"
[ -z "$left" ] || echo "$left" | sed 's/^/   left: /' >&2

echo "== the site, unpacked into a sub-folder of a plain static server, in Chromium"
www=$work/www
mkdir -p "$www/games"
unzip -q "$dist/pimbolo-$version-web.zip" -d "$www/games"
site=$www/games/pimbolo
check "the site carries LICENSE, and the font's licence beside the font" \
    bash -c 'cmp -s "$1/LICENSE.txt" LICENSE && [ -s "$1/fonts/LICENSE.txt" ] && compgen -G "$1/fonts/pimbolo-gothic.*.woff2"' _ "$site"
# Every file but the page, the app's manifest, the worker and the texts is named by its content.
named_by_content() {
    local file base sum
    while IFS= read -r file; do
        base=${file##*/}
        case $base in index.html | manifest.webmanifest | sw.js | *.txt) continue ;; esac
        sum=$(sha256sum "$1/$file" | cut -c 1-8)
        [[ $base == *".$sum."* ]] || { echo "not named by its content: $file" >&2; return 1; }
    done < <(cd "$1" && find . -type f -printf '%P\n')
}
check "the site's files carry their content's hash in their names" named_by_content "$site"
check "the site's worker names version $version" grep -Eq "^const kVersion ?= ?[\"']$version-" "$site/sw.js"
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
    /usr/bin/python3 -B scripts/npm.py tests/web "$check/npm.log" || { bad "npm ci in tests/web"; finish; }
fi
/usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$www" >"$check/http.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 50); do
    port=$(sed -nE 's/^Serving HTTP on .* port ([0-9]+) .*/\1/p' "$check/http.log")
    [ -n "$port" ] && break
    sleep 0.1
done
# The page is up; a real click on Start and one on the first ball; then the ball moves, tick by tick.
first_tick() {
    PIMBOLO_URL="http://127.0.0.1:$port/games/pimbolo/" PIMBOLO_PROFILE="$work/chromium" \
        node -e '
const puppeteer = require(process.argv[1]);
(async () => {
    const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync"];
    if (process.getuid() === 0) args.push("--no-sandbox");
    const browser = await puppeteer.launch({executablePath: "/usr/bin/chromium", headless: true,
                                            userDataDir: process.env.PIMBOLO_PROFILE, args});
    try {
        const page = await browser.newPage();
        const errors = [];
        page.on("pageerror", (error) => errors.push(String(error)));
        page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
        await page.goto(process.env.PIMBOLO_URL, {waitUntil: "load"});
        await page.waitForFunction(() => document.body.classList.contains("ready"), {timeout: 10000});
        const centre = (id) => page.$eval("#" + id, (e) => {
            const r = e.getBoundingClientRect();
            return {x: r.left + r.width / 2, y: r.top + r.height / 2};
        });
        const top = () => page.$eval("#Image1", (e) => e.getBoundingClientRect().top);
        let at = await centre("Button1");
        await page.mouse.click(at.x, at.y);
        at = await centre("Image1");
        const before = await top();
        await page.mouse.click(at.x, at.y);
        await page.waitForFunction((y) => document.getElementById("Image1").getBoundingClientRect().top !== y,
                                   {timeout: 5000}, before);
        if (errors.length) throw new Error("the page reported: " + errors.join("; "));
    } finally {
        await browser.close();
    }
})().catch((error) => { console.error(String(error)); process.exit(1); });
' "$root/tests/web/node_modules/puppeteer-core" >"$check/chromium.log" 2>&1 || { cat "$check/chromium.log" >&2; return 1; }
}
check "the site from /games/pimbolo/ plays its first tick in Chromium" first_tick
kill "$server_pid" 2>/dev/null
wait "$server_pid" 2>/dev/null
server_pid=

debian_verdicts
finish
