#!/usr/bin/env bash
# install-deps.sh: installs the Debian packages Pimbolo needs; only what is missing, as root or via sudo.
#   install-deps.sh LIST...   one or more of these lists:
#     play        what building and playing the game needs
#     install     that, plus what making its .deb needs
#     screenshot  that of play, plus a virtual screen and a window manager
#     web-play    what building the page and serving it needs
#     bench       what building the game and running its benchmarks needs
#     linux       the stage of the tests for the Linux program: its tests, package and end-to-end runs
#     windows     the stage that cross-builds the Windows program and tests it under Wine
#     web         the stage that builds the page and tests it in two browsers
#     compare     the stage that plays the three front ends side by side and compares their pictures
#     release     the stage that builds the release files twice and tests each of them
#     chroots     Debian's tools that build and test the Debian package in clean chroots, and the
#                 subordinate ids that their unshare mode needs (release.sh asks for it when it builds one)
#     readme      the stage that runs the README's own commands
#     arm         the stage that cross-builds the game for arm64 and armhf and tests it under emulation
#     test        every stage of the tests
#     runner      what the test command itself runs on (Debian's python3)
# It names each package it installs once and counts them; apt's own output goes to a log that is
# shown only if apt fails.
set -euo pipefail

play=(cmake g++ make qt6-base-dev qt6-wayland python3 python3-pil fonts-ipafont-gothic)
# dpkg-buildpackage refuses to build where build-essential is not installed, whatever else is.
package=(build-essential dpkg-dev debhelper file)
screen=(xvfb xauth xdotool openbox imagemagick x11-utils)
checks=(googletest libgtest-dev desktop-file-utils appstream lintian)
# The fuzzer of the game's events: clang with libFuzzer and the sanitizers' runtime.
fuzz=(clang-16 libfuzzer-16-dev libclang-rt-16-dev)
bench=(libbenchmark-dev valgrind strace)
wine=(wine wine64 xvfb xauth fonts-ipafont-gothic)
mingw=(cmake make g++ g++-mingw-w64-x86-64-posix mingw-w64-tools)  # g++: the build's facts are written by a program of this machine's
page=(cmake make emscripten node-terser python3 python3-fonttools python3-brotli python3-pil fonts-ipafont-gothic)
# Chromium's own sandbox helper: where user namespaces are not to be had (a container or a chroot),
# a user who is not root gets "No usable sandbox!" without it.
browsers=(chromium chromium-sandbox firefox-esr)
# The cross compilers, Qt for each ARM architecture (its own multiarch packages beside this machine's),
# and the user-mode emulators that run the ARM programs here.
arm_archs=(arm64 armhf)
cross=(qemu-user-static crossbuild-essential-arm64 crossbuild-essential-armhf googletest)
for arch in "${arm_archs[@]}"; do cross+=("qt6-base-dev:$arch"); done
reproducible=(git msitools wixl zip unzip diffoscope-minimal faketime)
# Debian's own tools for the source package: clean chroots made by mmdebstrap and built in by sbuild
# in its unshare mode (uidmap for the user namespaces), and the package's checks.
debian=(dpkg-dev debhelper sbuild mmdebstrap uidmap lintian autopkgtest piuparts reprotest disorderfs)
# A node and npm of the user's own (nvm, NodeSource...) are left alone.
command -v node >/dev/null || page+=(nodejs)
npm=()
command -v npm >/dev/null || npm=(npm)

linux=("${play[@]}" "${package[@]}" "${screen[@]}" "${checks[@]}" "${fuzz[@]}")
windows=("${mingw[@]}" "${wine[@]}" python3 python3-pil googletest x11-utils)
web=("${page[@]}" "${browsers[@]}" "${npm[@]}" googletest)
release=("${play[@]}" "${package[@]}" "${screen[@]}" "${mingw[@]}" "${page[@]}" "${reproducible[@]}" "${wine[@]}"
         "${browsers[@]}" "${npm[@]}" lintian desktop-file-utils appstream "${cross[@]}" "${debian[@]}")
compare=("${play[@]}" "${screen[@]}" "${mingw[@]}" "${wine[@]}" "${page[@]}" chromium "${npm[@]}")
arm=("${play[@]}" "${package[@]}" "${screen[@]}" "${checks[@]}" "${cross[@]}")
readme=(git "${play[@]}" "${package[@]}" "${screen[@]}" "${bench[@]}" "${checks[@]}" "${windows[@]}" "${page[@]}")

wanted=()
subids=no  # whether the lists need subordinate ids for this user (see give_subids)
[ $# -gt 0 ] || set -- usage
for list in "$@"; do
    case "$list" in
        play) wanted+=("${play[@]}") ;;
        install) wanted+=("${play[@]}" "${package[@]}") ;;
        screenshot) wanted+=("${play[@]}" "${screen[@]}") ;;
        web-play) wanted+=("${page[@]}") ;;
        bench) wanted+=("${play[@]}" "${screen[@]}" "${bench[@]}") ;;
        linux) wanted+=("${linux[@]}") ;;
        windows) wanted+=("${windows[@]}") ;;
        web) wanted+=("${web[@]}") ;;
        compare) wanted+=("${compare[@]}") ;;
        release) wanted+=("${release[@]}") ;;
        chroots) wanted+=("${debian[@]}"); subids=yes ;;
        readme) wanted+=("${readme[@]}") ;;
        arm) wanted+=("${arm[@]}") ;;
        runner) wanted+=(python3) ;;
        test) wanted+=("${linux[@]}" "${windows[@]}" "${web[@]}" "${compare[@]}" "${release[@]}" "${readme[@]}" "${arm[@]}")
              subids=yes ;;
        *) echo "usage: $0 play|install|screenshot|web-play|bench|linux|windows|web|compare|release|chroots|readme|arm|test|runner..." >&2
           exit 2 ;;
    esac
done

count() { if [ "$1" -eq 1 ]; then echo "1 $2"; else echo "$1 $2s"; fi; }
installed() { dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q '^install ok installed$'; }

declare -A seen=()
missing=()
for pkg in "${wanted[@]}"; do
    [ -z "${seen[$pkg]:-}" ] || continue
    seen[$pkg]=1
    installed "$pkg" || missing+=("$pkg")
done

# sbuild and mmdebstrap, in their unshare mode, map a chroot's users onto subordinate ids of this
# user's (/etc/subuid and /etc/subgid): a user made by adduser has them, root usually not. Where this
# user has none, it gets 65536 that no one else has, and is told so: another change to the machine's
# configuration, undone with usermod --del-subuids and --del-subgids.
give_subids() {
    local user range start
    user=$(id -un)
    grep -q "^$user:" /etc/subuid 2>/dev/null && grep -q "^$user:" /etc/subgid 2>/dev/null && return 0
    start=$(cat /etc/subuid /etc/subgid 2>/dev/null | awk -F: 'BEGIN {top = 100000} $2 + $3 > top {top = $2 + $3} END {print top}')
    range=$start-$((start + 65535))
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
        echo "sbuild's clean chroots need subordinate ids for $user; as root, run:" >&2
        echo "  usermod --add-subuids $range --add-subgids $range $user" >&2
        exit 1
    fi
    echo "Giving $user the subordinate user and group ids $range (usermod --add-subuids $range" \
         "--add-subgids $range $user), for sbuild's clean chroots: this machine's configuration changes."
    $([ "$(id -u)" -eq 0 ] || echo sudo) usermod --add-subuids "$range" --add-subgids "$range" "$user"
}
if [ ${#missing[@]} -eq 0 ]; then
    [ "$subids" = no ] || give_subids
    exit 0
fi

# A package named PACKAGE:ARCH is another architecture's: dpkg must know that architecture first.
new_archs=()
for pkg in "${missing[@]}"; do
    [[ "$pkg" == *:* ]] || continue
    arch=${pkg##*:}
    [[ " $(dpkg --print-architecture) $(dpkg --print-foreign-architectures | tr '\n' ' ') ${new_archs[*]} " == *" $arch "* ]] ||
        new_archs+=("$arch")
done

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "Pimbolo needs $(count ${#missing[@]} "Debian package") that this machine lacks; installing needs root." >&2
    echo "As root (for example after 'su -'), run:" >&2
    for arch in "${new_archs[@]}"; do echo "  dpkg --add-architecture $arch" >&2; done
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    echo "then run this command again." >&2
    exit 1
fi

# sudo asks for its password here, before apt's output is sent to the log.
[ ${#as_root[@]} -eq 0 ] || sudo true

# The number of installed packages and their size in MB.
installed_totals() {
    dpkg-query -W -f='${Status} ${Installed-Size}\n' 2>/dev/null |
        awk '/ installed / {n++; kb += $NF} END {printf "%d %d\n", n, kb / 1024}'
}
# This changes the machine's package configuration for good: from now on apt fetches those
# architectures' package lists too, and any package of theirs can be installed beside this
# machine's own. Said before it is done; `dpkg --remove-architecture ARCH` undoes it once no
# package of that architecture is left.
for arch in "${new_archs[@]}"; do
    echo "Adding the architecture $arch to dpkg (dpkg --add-architecture $arch): this machine's package" \
         "configuration changes; apt will also fetch its package lists from now on."
    "${as_root[@]}" dpkg --add-architecture "$arch"
done
echo "Installing $(count ${#missing[@]} "Debian package") and what they need:"
echo "${missing[*]}" | fold -s -w 96 | sed -e 's/^/  /' -e 's/ *$//'
read -r count_before mb_before < <(installed_totals)
log=$(mktemp --tmpdir pimbolo-apt.XXXXXX.log)
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -o Dpkg::Use-Pty=0)
if ! { "${apt[@]}" update && "${apt[@]}" install --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    echo "FAIL: apt-get could not install them. The end of its output (all of it is in $log):" >&2
    tail -n 40 "$log" >&2
    exit 1
fi
rm -f "$log"
read -r count_after mb_after < <(installed_totals)
echo "done: $(count ${#missing[@]} package), $((count_after - count_before)) in all with what they need," \
     "$((mb_after - mb_before)) MB"
[ "$subids" = no ] || give_subids
