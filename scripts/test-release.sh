#!/usr/bin/env bash
# test-release.sh: the release stage of the tests. It builds the release files twice with
# scripts/release.sh, the second time from another folder, as another user, a day later, in another
# time zone, locale and umask, in folders that list their files in another order, and compares them
# byte for byte (diffoscope says what differs). Then it uses each file as a player or a site owner
# would: the packages' checks (the ARM programs under the emulator), the Windows zip and installer
# under Wine (with an upgrade to a version built one higher), the site from a plain static server in
# Chromium. Ends with "N passed, N failed". Builds and logs stay in build/release-check; Wine's
# prefix, the browser's profile and the unpacked files go in a scratch folder, removed at the end.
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

echo "== three release builds: this tree; a copy built differently; a copy one version higher"
# The first build: from this tree, as this user, now.
(TZ=UTC LC_ALL=C.UTF-8 bash scripts/release.sh --out "$check/a/dist" --work "$check/a/work" >"$check/a.log" 2>&1) &
build_a=$!

# The second: a copy in a folder with a space and Japanese letters in its name, a day later, in
# UTC+14, in Japanese, with umask 077 and, run as root, as the unprivileged user nobody.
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
    bash -c 'umask 077; cd "$1" && exec faketime -f +1d bash scripts/release.sh --out "$2/dist" --work "$2/fs/work"' \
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
    cat "$next/packaging/changelog"
} >"$next/packaging/changelog.new"
mv "$next/packaging/changelog.new" "$next/packaging/changelog"
(SOURCE_DATE_EPOCH=$epoch bash "$next/scripts/release.sh" windows --out "$check/next/dist" --work "$check/next/work" \
    >"$check/next.log" 2>&1) &
build_next=$!

if [ "$probe" -ne 0 ] && grep -q 'packaging/changelog starts with' "$check/next-probe.log"; then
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
check "release.sh as $user, a day later, in UTC+14, $locale and umask 077, $b_folders ($check/b.log)" test "$b_built" -eq 0 || finish
check "release.sh of version $next_version, the installer only ($check/next.log)" built "$build_next" "$check/next.log" || finish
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
files="Pimbolo-$version-windows-x64.zip Pimbolo-$version-x64.msi pimbolo-$version-web.zip pimbolo_${version}_amd64.deb"
files+=" pimbolo_${version}_arm64.deb pimbolo_${version}_armhf.deb"
check "dist/ holds the six files of version $version and SHA256SUMS" \
    test "$(cd "$dist" && LC_ALL=C ls | tr '\n' ' ')" = "$(tr ' ' '\n' <<<"$files SHA256SUMS" | LC_ALL=C sort | tr '\n' ' ')"
check "SHA256SUMS lists the six files" test "$(awk '{print $2}' "$dist/SHA256SUMS" | tr '\n' ' ')" = "$files "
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
check "LICENSE carries the MIT text of packaging/copyright" \
    test "$(mit_text LICENSE)" = "$(debian_mit_text packaging/copyright)"

# Each Debian package, this machine's and the ARM ones: check-package.sh packs its release build
# again; with the same date and umask it must give the released file, so the checks are the
# released file's (the ARM programs run under the emulator).
for build in release:amd64 arm64:arm64 armhf:armhf; do
    preset=${build%:*} arch=${build#*:}
    echo "== the $arch package: the package's checks, on the released file"
    deb=$dist/pimbolo_${version}_$arch.deb
    release_build=$check/a/work/src/build/$preset
    log=$check/check-package-$arch.log
    if (umask 022 && SOURCE_DATE_EPOCH=$epoch TZ=UTC bash scripts/check-package.sh "$release_build") >"$log" 2>&1; then
        sed 's/^/   /' "$log" | grep '   ok:'
        ok "the $arch package's checks pass"
        check "the checked package is the released file" cmp -s "$release_build/pimbolo_${version}_$arch.deb" "$deb"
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

echo "== the Windows zip, unpacked into a folder with a space and Japanese letters in its name"
start_screen 1024x768
bash scripts/wine-prefix.sh >"$check/wine-prefix.log" 2>&1 || { cat "$check/wine-prefix.log" >&2; bad "no Wine prefix"; finish; }
# The window's title, as the first release build's facts give it.
caption=$(/usr/bin/python3 -B scripts/caption.py "$check/a/work/src/build/release/facts.json")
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

finish
